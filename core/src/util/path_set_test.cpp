/*
 * Checks PathSet membership and covering against members given in unnormalized form.
 */
#include "util/path_set.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zavlin {
namespace {

namespace fs = std::filesystem;

TEST(PathSet, MembersAndTheFoldersThatHoldAPath) {
    const std::vector<fs::path> members = {"/a/b/", "/x//y", "rel/dir"};
    const PathSet set(members);
    const struct {
        const char* path;
        bool contains;
        bool covers;
    } cases[] = {
        {"/a/b", true, true},         {"/a/./b/", true, true},    {"/a/b/c/d", false, true},
        {"/a", false, false},         {"/a/bc", false, false},    {"/x/y/z", false, true},
        {"rel/dir/sub", false, true}, {"/rel/dir", false, false}, {"rel", false, false},
    };
    // "/a/bc" is not covered by "/a/b" since only whole components count, and "/rel/dir" is
    // absolute, so the relative member "rel/dir" does not match it.
    for (const auto& c : cases) {
        EXPECT_EQ(set.contains(c.path), c.contains) << c.path;
        EXPECT_EQ(set.covers(c.path), c.covers) << c.path;
    }
    // A root member covers every absolute path, since covers walks up to "/".
    EXPECT_TRUE(PathSet(std::vector<fs::path>{"/"}).covers("/any/where"));
    EXPECT_FALSE(PathSet().covers("/a"));
}

}  // namespace
}  // namespace zavlin
