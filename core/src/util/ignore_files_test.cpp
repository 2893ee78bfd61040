/*
 * Tests git_global_excludes_file, git_exclude_file and read_ignore_file inside a temporary folder.
 * Environment variables are set per test through ScopedEnvironment, so HOME, XDG_CONFIG_HOME and
 * git's global configuration all point inside that folder.
 */
#include "util/ignore_files.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

class IgnoreFilesTest : public ::testing::Test {
protected:
    // Sets (or with none, removes) a variable until the test ends.
    void set_env(const std::string& name, const std::optional<std::string>& value) {
        m_env.set(name, value);
    }

    void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        // std::ofstream truncates, so each case's configuration replaces the last one.
        std::ofstream(file) << text;
    }

    test_support::TempDir m_dir{"zavlin-ignfiles"};
    fs::path m_tmp = m_dir.path();
    ScopedEnvironment m_env;
};

TEST_F(IgnoreFilesTest, FindsTheGlobalExcludesFile) {
    const std::string home = (m_tmp / "home").string();
    const std::string config = (m_tmp / "gitconfig").string();
    struct Case {
        std::string config_text;  // git's global configuration
        std::optional<std::string> xdg;
        std::optional<fs::path> expected;
    };
    // Cases in turn: the key set directly; a lowercase key with "~/", expanded by git against
    // HOME; a value reached only through an include; an empty configuration with XDG set; an empty
    // XDG, which falls back to HOME; and a broken file, which makes git fail.
    const Case cases[] = {
        {"[core]\n\texcludesFile = /etc/my-ignore\n", "/xdg", fs::path("/etc/my-ignore")},
        {"[core]\n\texcludesfile = ~/rules\n", std::nullopt, fs::path(home) / "rules"},
        {"[include]\n\tpath = " + (m_tmp / "more").string() + "\n", std::nullopt,
         fs::path("/from/include")},
        {"", "/xdg", fs::path("/xdg/git/ignore")},
        {"", "", fs::path(home) / ".config/git/ignore"},
        {"[core\n", std::nullopt, fs::path(home) / ".config/git/ignore"},  // broken: default
    };
    write(m_tmp / "more", "[core]\n\texcludesFile = /from/include\n");
    set_env("HOME", home);
    // These git variables point the global configuration at the test's file and keep the system
    // configuration out of the lookup.
    set_env("GIT_CONFIG_GLOBAL", config);
    set_env("GIT_CONFIG_NOSYSTEM", "1");
    for (const auto& c : cases) {
        write(config, c.config_text);
        set_env("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(git_global_excludes_file(), c.expected) << c.config_text;
    }
}

TEST_F(IgnoreFilesTest, FindsTheRepositoryExcludeFile) {
    // A plain repository, a submodule-style ".git" file, a linked worktree, and no repository.
    fs::create_directories(m_tmp / "plain" / ".git");
    write(m_tmp / "sub" / ".git", "gitdir: ../modules/sub\n");
    fs::create_directories(m_tmp / "modules" / "sub");
    write(m_tmp / "wt" / ".git", "gitdir: " + (m_tmp / "main/.git/worktrees/wt").string() + "\n");
    write(m_tmp / "main" / ".git" / "worktrees" / "wt" / "commondir", "../..\n");
    fs::create_directories(m_tmp / "none");

    EXPECT_EQ(git_exclude_file(m_tmp / "plain"), m_tmp / "plain" / ".git" / "info" / "exclude");
    // The expected paths are compared unnormalised, since relative_to only joins paths.
    EXPECT_EQ(git_exclude_file(m_tmp / "sub"), m_tmp / "sub" / "../modules/sub/info/exclude");
    EXPECT_EQ(git_exclude_file(m_tmp / "wt"),
              m_tmp / "main/.git/worktrees/wt" / "../.." / "info" / "exclude");
    EXPECT_EQ(git_exclude_file(m_tmp / "none"), std::nullopt);
}

TEST_F(IgnoreFilesTest, ReadsOnlyRegularFiles) {
    write(m_tmp / "rules", "*.log\n");
    write(m_tmp / "comments", "# nothing\n");
    fs::create_symlink("rules", m_tmp / "link");
    ASSERT_EQ(::mkfifo((m_tmp / "fifo").c_str(), 0600), 0);

    EXPECT_NE(read_ignore_file(m_tmp / "rules", false), nullptr);
    EXPECT_NE(read_ignore_file(m_tmp / "link", true), nullptr);
    EXPECT_EQ(read_ignore_file(m_tmp / "link", false), nullptr);  // in-tree files: no links
    EXPECT_EQ(read_ignore_file(m_tmp / "fifo", true), nullptr);   // returns at once
    // A file of comments has no rules, so it reads as null like a missing one.
    EXPECT_EQ(read_ignore_file(m_tmp / "comments", true), nullptr);
    EXPECT_EQ(read_ignore_file(m_tmp / "missing", true), nullptr);
}

}  // namespace
}  // namespace zavlin
