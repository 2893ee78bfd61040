/*
 * Checks how shells are named and recognised and which startup file each one gets. It covers the
 * names and the order of k_all_shells, how shell_from_env reads a range of $SHELL values set
 * through ScopedEnv, and the file rc_file_path picks under a home folder. For bash, that choice
 * depends on which files exist in a temporary home.
 */
#include "login_shell/shell.hpp"

#include <gtest/gtest.h>

#include "login_shell/rc_path.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::write_text;

TEST(Shell, Names) {
    EXPECT_EQ(shell_name(Shell::zsh), "zsh");
    EXPECT_EQ(shell_name(Shell::bash), "bash");
    EXPECT_EQ(shell_name(Shell::fish), "fish");
    EXPECT_EQ(k_all_shells[0], Shell::zsh);
    EXPECT_EQ(k_all_shells[2], Shell::fish);
}

TEST(Shell, FromTheShellVariable) {
    struct Case {
        std::optional<std::string> value;
        std::optional<Shell> shell;
    };
    // Cases cover an unset or empty value, a lone "/", a trailing slash and ".." as the last
    // component. Matching is exact and case-sensitive, so "ZSH" and "zsh5" name no shell, while
    // "sh" counts as bash.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"/", std::nullopt},
        {"/bin/zsh", Shell::zsh},
        {"zsh", Shell::zsh},
        {"/bin/zsh/", Shell::zsh},
        {"/usr/local/bin/bash", Shell::bash},
        {"/bin/sh", Shell::bash},
        {"/usr/bin/fish", Shell::fish},
        {"/bin/ksh", std::nullopt},
        {"/bin/ZSH", std::nullopt},
        {"/bin/zsh5", std::nullopt},
        {"/bin/..", std::nullopt},
        {"/bin/\xFF", std::nullopt},
    };
    for (const auto& c : cases) {
        // A new ScopedEnv is declared for each case inside the loop. On failure the case's $SHELL
        // value is printed, or "(unset)".
        const ScopedEnv shell("SHELL", c.value);
        EXPECT_EQ(shell_from_env(), c.shell) << c.value.value_or("(unset)");
    }
}

TEST(RcPath, EachShellHasItsFile) {
    const fs::path h = "/nowhere/u";
    EXPECT_EQ(rc_file_path(Shell::zsh, h), "/nowhere/u/.zshrc");
    EXPECT_EQ(rc_file_path(Shell::fish, h), "/nowhere/u/.config/fish/config.fish");
    EXPECT_EQ(rc_file_path(Shell::bash, h), "/nowhere/u/.bash_profile");
}

TEST(RcPath, BashPrefersTheProfileUnlessOnlyBashrcExists) {
    struct Case {
        bool profile;
        bool profile_dangling;  // .bash_profile is a link to nothing
        bool bashrc;
        const char* chosen;
    };
    // The last row expects .bashrc because a .bash_profile link that points to nothing counts as
    // absent. With no file at all, .bash_profile is still the choice.
    const Case cases[] = {
        {false, false, false, ".bash_profile"}, {false, false, true, ".bashrc"},
        {true, false, true, ".bash_profile"},   {true, false, false, ".bash_profile"},
        {false, true, true, ".bashrc"},
    };
    for (const auto& c : cases) {
        const TempDir home;
        if (c.profile) write_text(home.path() / ".bash_profile", "x\n");
        if (c.profile_dangling) fs::create_symlink("missing", home.path() / ".bash_profile");
        if (c.bashrc) write_text(home.path() / ".bashrc", "y\n");
        EXPECT_EQ(rc_file_path(Shell::bash, home.path()), home.path() / c.chosen)
            << c.profile << c.profile_dangling << c.bashrc;
    }
}

}  // namespace
}  // namespace zavlin
