/*
 * Checks that os_error_text gives the system's description of an errno value followed by its
 * number, for errors made with and without a path.
 */
#include "util/io_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace zavlin {
namespace {

TEST(IoError, OsErrorTextGivesTheDescriptionAndTheNumber) {
    EXPECT_EQ(os_error_text(IoError::from_errno(ENOENT)), "No such file or directory (os error 2)");
    // The path given to from_errno_at does not appear in the text.
    EXPECT_EQ(os_error_text(IoError::from_errno_at(EACCES, "/x")),
              "Permission denied (os error 13)");
}

}  // namespace
}  // namespace zavlin
