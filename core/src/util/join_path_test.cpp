/*
 * Compares join_path_text with std::filesystem's operator/ across root, trailing and doubled
 * slashes, relative, empty and dot-dot folders.
 */
#include "util/join_path.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace zavlin {
namespace {

TEST(JoinPathText, JoinsAsFilesystemPathsDo) {
    for (const char* folder : {"/", "/a", "/a/", "/a/b//", "a", "", "/a/.."}) {
        const std::filesystem::path expected = std::filesystem::path(folder) / ".nvmrc";
        // The folder is printed on failure so the failing case can be seen.
        EXPECT_EQ(join_path_text(folder, ".nvmrc"), expected.native()) << folder;
    }
}

}  // namespace
}  // namespace zavlin
