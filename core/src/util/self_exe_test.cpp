/*
 * Checks that self_exe_path gives an absolute path to a regular file, and that this test binary is
 * the one named core_tests.
 */
#include "util/self_exe.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zavlin {
namespace {

TEST(SelfExe, NamesTheRunningProgram) {
    const auto path = self_exe_path();
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_TRUE(path->is_absolute());
    EXPECT_EQ(path->filename(), "core_tests");
    struct stat st {};
    ASSERT_EQ(::stat(path->c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

}  // namespace
}  // namespace zavlin
