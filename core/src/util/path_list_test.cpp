/*
 * Checks that split_path_list keeps empty entries, leading and trailing ones included, and that
 * the empty list yields one empty entry rather than none.
 */
#include "util/path_list.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace zavlin {
namespace {

TEST(SplitPathList, KeepsEveryEntryInOrder) {
    struct Case {
        std::string_view list;
        std::vector<std::string_view> entries;
    };
    const Case cases[] = {
        {"", {""}},
        {"/usr/bin", {"/usr/bin"}},
        {"/a:/b", {"/a", "/b"}},
        {"/a::/b", {"/a", "", "/b"}},
        {":/a:", {"", "/a", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_path_list(c.list), c.entries) << c.list;
}

}  // namespace
}  // namespace zavlin
