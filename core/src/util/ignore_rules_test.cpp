/*
 * Checks the matcher in three ways: a table of wildcard cases against wildcard_match, a table of
 * short ignore files against parse and is_ignored_with_parents, and the verdicts of match. A last
 * test writes one ignore file using every pattern form into a fresh git repository, asks `git
 * check-ignore` which of a list of paths it ignores, and expects the matcher to give the same
 * answer for each path. That test needs a `git` program that run_process can start.
 */
#include "util/ignore_rules.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "testing/temp_dir.hpp"
#include "util/process.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

// Each row pairs a pattern with a whole text, so a match must cover all of the text and not just
// part of it.
TEST(WildcardMatch, FollowsGitsWildcards) {
    struct Case {
        std::string pattern;
        std::string text;
        bool matches;
    };
    // Inside a class, "!" and "^" both negate, a "]" right after the opening "[" or "[!" is a
    // plain character, and a "-" at the end is a plain character. The last two rows cannot match:
    // the text is all "a" but the pattern ends in "b", and the text ends in "y" but the pattern
    // ends in "x", so every way of sharing the text among the stars fails.
    const Case cases[] = {
        {"abc", "abc", true},
        {"abc", "abd", false},
        {"a*c", "abbc", true},
        {"a*c", "a/c", false},
        {"*", "", true},
        {"*", "a/b", false},
        {"a?c", "abc", true},
        {"a?c", "a/c", false},
        {"a?c", "ac", false},
        {"[bc]at", "cat", true},
        {"[bc]at", "rat", false},
        {"[!x]og", "dog", true},
        {"[^x]og", "xog", false},
        {"[a-c]", "b", true},
        {"[a-c]", "d", false},
        {"[]a]", "]", true},
        {"[!]a]", "]", false},
        {"[a-]", "-", true},
        {"[[:digit:]]x", "7x", true},
        {"[[:digit:]]x", "ax", false},
        {"[[:upper:][:digit:]]", "Q", true},
        {"[[:nope:]]", "n", false},  // unknown class: malformed, matches nothing
        {"[abc", "a", false},        // unclosed: matches nothing
        {"[/]", "/", false},         // a class never matches a slash
        {"\\*", "*", true},
        {"\\*", "a", false},
        {"a\\", "a", false},  // nothing left to quote: matches nothing
        {"**/foo", "foo", true},
        {"**/foo", "a/b/foo", true},
        {"**/foo", "afoo", false},
        {"a/**/b", "a/b", true},
        {"a/**/b", "a/x/y/b", true},
        {"a/**/b", "ax/b", false},
        {"a/**", "a/x/y", true},
        {"a/**", "a", false},
        {"a**b", "axxb", true},
        {"a**b", "a/b", false},  // not a whole component: a plain "*"
        {"**", "a/b/c", true},
        {"*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"**/*/**/*/**/x", "a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t/u/v/w/y", false},
    };
    // The failure message names the pattern and the text, so a failing row can be found in the
    // table.
    for (const auto& c : cases) {
        EXPECT_EQ(wildcard_match(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
    }
}

// Each row is a whole ignore file, one path and whether that path names a folder.
TEST(IgnoreRules, ParsesAndMatchesLines) {
    struct Case {
        std::string text;  // the ignore file
        std::string path;
        bool is_dir;
        bool ignored;
    };
    const Case cases[] = {
        // Blank lines, comments and line ends.
        {"\n\n", "a", false, false},
        {"# a\n", "# a", false, false},
        {"\\#a\n", "#a", false, true},
        {"a\r\n", "a", false, true},
        {"\xEF\xBB\xBF"
         "a\n",
         "a", false, true},
        // Trailing spaces go unless quoted.
        {"a  \n", "a", false, true},
        {"a\\ \n", "a ", false, true},
        {"a\\ \n", "a", false, false},
        {"a\\  \n", "a ", false, true},
        // Negation, the last matching rule deciding.
        {"*.log\n!keep.log\n", "keep.log", false, false},
        {"*.log\n!keep.log\n", "x.log", false, true},
        {"!keep.log\n*.log\n", "keep.log", false, true},
        {"\\!a\n", "!a", false, true},
        // Folders only.
        {"build/\n", "build", true, true},
        {"build/\n", "build", false, false},
        {"build/\n", "src/build", true, true},
        // Anchoring: a slash at the start or in the middle.
        {"/top\n", "top", false, true},
        {"/top\n", "x/top", false, false},
        {"doc/frotz\n", "doc/frotz", false, true},
        {"doc/frotz\n", "a/doc/frotz", false, false},
        {"frotz\n", "a/doc/frotz", false, true},
        // An ignored folder takes everything in it along; "!" cannot bring it back.
        {"build/\n!build/keep\n", "build/keep", false, true},
        {"data/*\n!data/keep/\n", "data/keep/x", false, false},
        {"data/*\n!data/keep/\n", "data/other/x", false, true},
        // Case matters.
        {"*.LOG\n", "x.log", false, false},
        // A lone "!" or "/" is no rule.
        {"!\n/\n", "a", false, false},
    };
    for (const auto& c : cases) {
        const auto rules = IgnoreRules::parse(c.text);
        // is_ignored_with_parents is used here, not match, so the folders above the path count as
        // well as the rule that matches the path itself.
        EXPECT_EQ(is_ignored_with_parents(rules, c.path, c.is_dir), c.ignored)
            << "rules: " << c.text << "path: " << c.path;
    }
}

// match reports which verdict the last matching rule gave, and none when no rule matches. An
// ignore file with only comments and blank lines parses to no rule at all.
TEST(IgnoreRules, MatchSaysWhichRuleWonLast) {
    const auto rules = IgnoreRules::parse("*.log\n!keep.log\n");
    EXPECT_EQ(rules.match("a.log", false), IgnoreMatch::ignore);
    EXPECT_EQ(rules.match("keep.log", false), IgnoreMatch::keep);
    EXPECT_EQ(rules.match("a.txt", false), IgnoreMatch::none);
    EXPECT_TRUE(IgnoreRules::parse("# only a comment\n\n").empty());
}

// The matcher must agree with git itself on a file using every pattern form.
TEST(IgnoreRules, AgreesWithGitCheckIgnore) {
    const test_support::TempDir tmp{"zavlin-ignore"};
    // The temporary folder is the work tree of the repository that git checks.
    const fs::path& repo = tmp.path();

    // "!keep.log" and "!data/keep/" come after the rules they undo, because the last matching rule
    // decides.
    const std::string gitignore =
        "# comment\n"
        "\\#hash\n"
        "\\!bang\n"
        "trailing   \n"
        "escaped\\ \n"
        "*.log\n"
        "!keep.log\n"
        "build/\n"
        "/root-only\n"
        "doc/frotz\n"
        "**/deep\n"
        "lib/**/gen\n"
        "out/**\n"
        "a?c\n"
        "[bc]at\n"
        "[!x]og\n"
        "file[0-9].txt\n"
        "*.[oa]\n"
        "data/*\n"
        "!data/keep/\n"
        "[[:upper:]]*.md\n"
        "foo**bar\n"
        "nested/**/x/*.tmp\n"
        "/star/*\n"
        "!/star/in\n"
        "dirs/*/\n";
    // Folders end with "/"; each other path is a file.
    const std::vector<std::string> paths = {"#hash",
                                            "!bang",
                                            "trailing",
                                            "escaped ",
                                            "escaped",
                                            "x.log",
                                            "sub/y.log",
                                            "keep.log",
                                            "sub/keep.log",
                                            "X.LOG",
                                            "build/",
                                            "build/a.txt",
                                            "sub/build/",
                                            "sub/build/b.txt",
                                            "other/build",
                                            "root-only",
                                            "sub/root-only",
                                            "doc/frotz",
                                            "a/doc/frotz",
                                            "deep",
                                            "x/y/deep",
                                            "lib/gen",
                                            "lib/x/gen",
                                            "lib/x/y/gen",
                                            "lib/gen2",
                                            "out/a",
                                            "out/b/c",
                                            "abc",
                                            "abbc",
                                            "bat",
                                            "cat",
                                            "rat",
                                            "dog",
                                            "xog",
                                            "file1.txt",
                                            "filex.txt",
                                            "m.o",
                                            "m.a",
                                            "m.c",
                                            "data/x",
                                            "data/keep/",
                                            "data/keep/y",
                                            "data/sub/",
                                            "data/sub/z",
                                            "README.md",
                                            "readme.md",
                                            "fooXbar",
                                            "foo/",
                                            "foo/bar",
                                            "nested/x/a.tmp",
                                            "nested/p/q/x/b.tmp",
                                            "nested/x/c.txt",
                                            "star/in/",
                                            "star/in/f",
                                            "star/out/",
                                            "star/out/f",
                                            "star/file",
                                            "dirs/f",
                                            "dirs/d/",
                                            "dirs/d/g"};

    // The file goes at the root of the work tree, so its rules are relative to the same folder as
    // the paths below.
    std::ofstream(repo / ".gitignore") << gitignore;
    // `--no-index` makes git judge each path by the ignore rules alone, not by whether it is
    // tracked. `--` makes git read everything after it as a path, never as an option.
    std::vector<std::string> argv = {"git",          "-C",         repo.string(),
                                     "check-ignore", "--no-index", "--"};
    // Each path is created on disk because git is given each name without a trailing "/". To apply
    // folder-only rules, git can tell a folder from a file only by what it finds there.
    for (const auto& path : paths) {
        if (path.ends_with('/')) {
            fs::create_directories(repo / path);
        } else {
            fs::create_directories((repo / path).parent_path());
            std::ofstream(repo / path) << "x";
        }
        argv.push_back(path.ends_with('/') ? path.substr(0, path.size() - 1) : path);
    }
    // This environment keeps git away from the user's global and system config and from any
    // personal excludes file under HOME or XDG_CONFIG_HOME. The ceiling stops git from finding a
    // repository above the temporary folder, so only the written file has rules.
    const std::vector<EnvSetting> env = {{"GIT_CONFIG_GLOBAL", "/dev/null"},
                                         {"GIT_CONFIG_NOSYSTEM", "1"},
                                         {"HOME", repo.string()},
                                         {"XDG_CONFIG_HOME", (repo / "xdg").string()},
                                         {"GIT_CEILING_DIRECTORIES", repo.parent_path().string()}};
    // check-ignore needs a repository to run in.
    const auto init = run_process({"git", "-C", repo.string(), "init", "-q"}, env);
    ASSERT_TRUE(init && init->succeeded());
    const auto checked = run_process(argv, env);
    ASSERT_TRUE(checked.has_value());
    // check-ignore exits with 0 when it ignores at least one path and with 1 when it ignores none.
    // Any other code is a failure, and its error text is shown.
    ASSERT_TRUE(checked->exit_code == 0 || checked->exit_code == 1) << checked->err;

    // Each line of git's output is one path it ignores, written as it was given, without a
    // trailing "/".
    std::set<std::string> by_git;
    for (std::size_t start = 0; start < checked->out.size();) {
        const std::size_t end = checked->out.find('\n', start);
        by_git.insert(checked->out.substr(start, end - start));
        start = end + 1;
    }
    // If git ignored nothing, every comparison below would only check for false verdicts.
    ASSERT_FALSE(by_git.empty());

    // The matcher parses exactly the text that git reads.
    const auto rules = IgnoreRules::parse(gitignore);
    for (const auto& path : paths) {
        const bool is_dir = path.ends_with('/');
        const std::string name = is_dir ? path.substr(0, path.size() - 1) : path;
        // A folder is passed without its "/" and with is_dir set, the same name git was given.
        EXPECT_EQ(is_ignored_with_parents(rules, name, is_dir), by_git.count(name) == 1) << name;
    }
}

}  // namespace
}  // namespace zavlin
