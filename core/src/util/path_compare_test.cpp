/*
 * Table-driven tests of the lexical path functions: equality under extra slashes and "."
 * components, the sort order, prefix containment and normalization, each case decided on the text
 * alone without touching the disk.
 */
#include "util/path_compare.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zavlin {
namespace {

namespace fs = std::filesystem;

TEST(PathCompare, SamePathIgnoresSlashesAndDotComponentsOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"/a/b", "/a/b", true},     {"/a/b/", "/a/b", true},   {"/a//b", "/a/b", true},
        {"/a/./b/.", "/a/b", true}, {"//a/b", "/a/b", true},   {"/", "//", true},
        {"/", "/.", true},          {"a/b", "./a/b/", true},   {"", ".", true},
        {"/a/../b", "/b", false},                            // ".." is not folded
        {"/a/..", "/a/../", true},  {"/a/b", "a/b", false},  // absolute never equals relative
        {"/a/b", "/a/B", false},    {"/a/b", "/a/b/c", false}, {"/a-b", "/a/b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(same_path(c.a, c.b), c.same) << c.a << " vs " << c.b;
        // Each pair is also checked reversed, so same_path must be symmetric, and compare_paths
        // must give zero on exactly the pairs same_path accepts.
        EXPECT_EQ(same_path(c.b, c.a), c.same) << c.b << " vs " << c.a;
        EXPECT_EQ(compare_paths(c.a, c.b) == 0, c.same) << c.a << " vs " << c.b;
    }
}

TEST(PathCompare, OrdersComponentByComponent) {
    std::vector<fs::path> paths = {"b", "/a-b", "/a/b/", "/a", "/", "/a/b/c", "a", "/a/.."};
    std::sort(paths.begin(), paths.end(), PathLess{});
    // "/" has no components and comes first; "/a/.." follows "/a" as a longer path that "/a"
    // begins; "/a/b/" precedes "/a-b" because component "a" is a prefix of "a-b"; relative paths
    // come after every absolute one.
    const std::vector<fs::path> expected = {"/",      "/a",   "/a/..", "/a/b/",
                                            "/a/b/c", "/a-b", "a",     "b"};
    EXPECT_EQ(paths, expected);
    // Components compare as unsigned bytes.
    EXPECT_TRUE(compare_paths("/a/z", "/a/\xC3\xA9") < 0);
    // "/b" sorts after the longer "/a/z" because the first differing component decides, not the
    // length.
    EXPECT_TRUE(compare_paths("/b", "/a/z") > 0);
}

TEST(PathCompare, WithinAndStrictlyBelow) {
    struct Case {
        const char* path;
        const char* folder;
        bool within;
        bool below;
    };
    // "" as a folder has no components, which begin every relative path but no absolute one;
    // within and below are checked separately for each pair.
    const Case cases[] = {
        {"/a/b/c", "/a/b", true, true},
        {"/a/b", "/a/b/", true, false},
        {"/a/./b//", "/a/b", true, false},
        {"/a/bc", "/a/b", false, false},  // not a component boundary
        {"/a-b/c", "/a", false, false},
        {"/a", "/a/b", false, false},
        {"/anything", "/", true, true},
        {"/", "/", true, false},
        {"a/b", "a", true, true},
        {"a/b", "/a", false, false},
        {"/a/b", "a", false, false},
        {"a", "", true, true},          // every relative path lies in the working folder
        {"/a/../b", "/a", true, true},  // lexically, ".." is just a component
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path_is_within(c.path, c.folder), c.within) << c.path << " in " << c.folder;
        EXPECT_EQ(path_is_strictly_below(c.path, c.folder), c.below)
            << c.path << " below " << c.folder;
    }
}

TEST(PathCompare, NormalizeKeepsDotDot) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"/a//b/./c/", "/a/b/c"},
        {"/a/../b", "/a/../b"},
        {"//", "/"},
        {"/", "/"},
        {"./a/", "a"},
        {".", ""},
        {"", ""},
        {"../x", "../x"},
        {"/a/.", "/a"},
        {"a/./b", "a/b"},
        {".hidden/a", ".hidden/a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalize_lexically_keep_dotdot(c.in), fs::path(c.out)) << c.in;
    EXPECT_EQ(path_components("/a//./b/"), (std::vector<std::string_view>{"a", "b"}));
}

}  // namespace
}  // namespace zavlin
