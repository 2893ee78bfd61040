/*
 * Table tests for the entry path rules: stripping leading components, checking zip names for
 * enclosure, and checking that link targets stay contained.
 */
#include "install/entry_path.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

TEST(StripComponents, DropsLeadingFoldersAndRefusesEscapes) {
    struct Case {
        const char* path;
        std::size_t n;
        std::optional<std::string> result;
    };
    // "node-v22/" with n=1 gives nothing because it has only one normal component.
    // "./node-v22/./bin//node" drops "." and empty parts and keeps three. "top/a/.." is refused
    // although it ends inside, because any ".." is refused.
    const Case cases[] = {
        {"node-v22/bin/node", 1, "bin/node"},
        {"node-v22/bin/node", 0, "node-v22/bin/node"},
        {"node-v22/bin/node", 2, "node"},
        {"node-v22/bin/node", 3, std::nullopt},
        {"node-v22/", 1, std::nullopt},
        {"./node-v22/./bin//node", 1, "bin/node"},
        {"node-v22/lib/", 1, "lib"},
        {"deno", 0, "deno"},
        {"", 0, std::nullopt},
        {".", 0, std::nullopt},
        {"/etc/passwd", 0, std::nullopt},
        {"../evil", 0, std::nullopt},
        {"top/../evil", 0, std::nullopt},
        {"top/a/..", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto stripped = strip_components(c.path, c.n);
        ASSERT_EQ(stripped.has_value(), c.result.has_value()) << c.path << " n=" << c.n;
        if (stripped) {
            EXPECT_EQ(stripped->string(), *c.result) << c.path;
        }
    }
}

TEST(EnclosedName, NeverClimbsAboveItsTop) {
    struct Case {
        const char* name;
        bool enclosed;
    };
    // The depth goes up by one per name and down per "..". "top/a/../../b" runs 1,2,1,0,1 and
    // passes, while "top/a/../../../x" reaches 0 and then climbs once more.
    const Case cases[] = {
        {"deno", true},   {"top/a/../b", true},        {"top/a/../../b", true},
        {"a/./b/", true}, {"../evil", false},          {"top/../../evil", false},
        {"/abs", false},  {"top/a/../../../x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_enclosed_name(c.name), c.enclosed) << c.name;
}

TEST(ContainedLinkTarget, ClimbsOnlyFromTheLinkFolderAndNeverPastTheTop) {
    struct Case {
        PathComponents link;
        const char* target;
        bool contained;
    };
    // A link's depth is its component count minus one. {"a","b","c"} allows two climbs, {"link"}
    // allows none, and {"a","up"} may climb once with "..".
    const Case cases[] = {
        {{"bin", "npm"}, "../lib/node_modules/npm/bin/npm-cli.js", true},
        {{"bunx"}, "bun", true},
        {{"a", "b", "c"}, "../../x", true},
        {{"a", "self"}, ".", true},
        {{"a", "up"}, "..", true},
        {{"bin", "npm"}, "../../outside", false},
        {{"link"}, "../x", false},
        {{"link"}, "/etc", false},
        {{"link"}, "", false},
        // ".." after a normal component may climb out of another link: refused.
        {{"e"}, "d/..", false},
        {{"a", "b"}, "../c/../d", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_contained_link_target(c.link, c.target), c.contained) << c.target;
}

}  // namespace
}  // namespace zavlin
