/*
 * Table-driven checks of the text-only path helpers and of the invocation helpers that derive the
 * tool name, the home and the executable path from how the launcher was started. Each row carries
 * its input and its expected answer. The input is streamed on failure so that rows can be told
 * apart.
 */
#include "lexical_path.hpp"

#include <gtest/gtest.h>

#include "invocation.hpp"

namespace zavlin::shim {
namespace {

TEST(LexicalPath, FileNameSkipsSeparatorsAndDots) {
    struct Case {
        std::string path;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"node", "node"},    {"/h/bin/node", "node"}, {"bin/npm/", "npm"},  {"a/.", "a"},
        {"a//b", "b"},       {"", std::nullopt},      {"/", std::nullopt},  {"//", std::nullopt},
        {".", std::nullopt}, {"x/..", std::nullopt},  {"..", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = file_name(c.path);
        // The borrowed view is copied into an owned string so that it compares with the expected
        // optional.
        EXPECT_EQ(got ? std::optional<std::string>(*got) : std::nullopt, c.name) << c.path;
    }
}

TEST(LexicalPath, ComparesComponentByComponent) {
    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {"/a/b", "/a/b/", true}, {"/a//b", "/a/./b", true}, {"/", "//", true},
        {"/a/b", "/a", false},   {"a/b", "/a/b", false},    {"/a/../b", "/b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(same_path(c.a, c.b), c.same) << c.a << " " << c.b;
        // Written out alike, the same paths are the same texts.
        EXPECT_EQ(lexical_text(c.a) == lexical_text(c.b), c.same) << c.a << " " << c.b;
    }
}

TEST(LexicalPath, ParentsEndAtTheRoot) {
    EXPECT_EQ(parent_folder("/a/b"), "/a");
    EXPECT_EQ(parent_folder("/a"), "/");
    EXPECT_EQ(parent_folder("/"), std::nullopt);
    EXPECT_EQ(join_path("/", "x"), "/x");
    EXPECT_EQ(join_path("/h", "x"), "/h/x");
    EXPECT_EQ(join_path("/h/", "x"), "/h/x");
}

TEST(Invocation, ToolNameAndHomeFromTheExecutable) {
    EXPECT_EQ(tool_name_from("zavlin-shim"), std::nullopt);
    EXPECT_EQ(tool_name_from("/x/zavlin-shim"), std::nullopt);
    // A byte that is not valid UTF-8 comes back replaced, not dropped.
    EXPECT_EQ(tool_name_from("/x/n\xFF"), "n\xEF\xBF\xBD");

    ::unsetenv("ZAVLIN_HOME");  // this test binary never sets it for anything else
    struct Case {
        std::string exe;
        std::optional<std::string> home;
    };
    // The home is two parents above the executable, by text. "/bin/node" gives "/", and "/node"
    // runs out. "." and doubled slashes vanish, ".." is kept as text, and a relative path ends at
    // ".".
    const Case cases[] = {
        {"/h/bin/node", "/h"},           {"/bin/node", "/"},
        {"/node", std::nullopt},         {"/h/./bin//node", "/h"},
        {"/a/b/../bin/node", "/a/b/.."}, {"bin/node", "."},
    };
    for (const auto& c : cases) EXPECT_EQ(find_home(c.exe), c.home) << c.exe;
    EXPECT_EQ(find_home(std::nullopt), std::nullopt);
    // Joining is textual: the "./" stays, an absolute path is returned as it is, and without a
    // working directory the path is unchanged.
    EXPECT_EQ(absolute_executable_path("./node", "/h/bin"), "/h/bin/./node");
    EXPECT_EQ(absolute_executable_path("/x/node", "/h"), "/x/node");
    EXPECT_EQ(absolute_executable_path("bin/node", std::nullopt), "bin/node");
}

}  // namespace
}  // namespace zavlin::shim
