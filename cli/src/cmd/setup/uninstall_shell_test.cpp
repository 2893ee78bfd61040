// `zavlin uninstall-shell` run on a temporary home.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "login_shell/rc_block.hpp"
#include "testing/test_home.hpp"

namespace zavlin {
namespace {
namespace fs = std::filesystem;
using test_support::TestHome;

// True when `part` occurs anywhere in `text`.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// With text on both sides, one empty line still separates a and b. A block alone leaves an empty
// file. A block at the end takes its leading empty line with it, leaving "a\n".
TEST(UninstallShellCommand, RemovesTheBlockAndKeepsTheRest) {
    struct Case {
        std::string before;  // "{block}" stands for the block
        std::string after;
    };
    const Case cases[] = {
        {"a\n\n{block}\nb\n", "a\n\nb\n"},
        {"{block}", ""},
        {"a\n\n{block}", "a\n"},
    };
    for (const auto& c : cases) {
        TestHome machine;
        // --no-rc installs the shims without touching .bash_profile, so the test writes the block
        // into the file itself.
        ASSERT_EQ(machine.zavlin({"setup", "--no-runtime", "--no-rc"}).status, 0);
        const fs::path rc = machine.user() / ".bash_profile";
        std::string text = c.before;
        // Swaps the placeholder, seven characters long, for the bash block of this home's shims
        // folder.
        text.replace(text.find("{block}"), 7, render_rc_block(Shell::bash, machine.bin()));
        test_support::write_text(rc, text);

        const auto run = machine.zavlin({"uninstall-shell"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(test_support::read_text(rc), c.after) << c.before;
        // All ten shims from setup are counted as removed, then the one rc file's block.
        EXPECT_EQ(run.out, "removed 10 shims from " + machine.bin().native() +
                               "\n"
                               "removed zavlin block from " +
                               rc.native() +
                               "\n"
                               "\n"
                               "Installed runtimes are untouched. To remove them too:\n"
                               "  rm -rf " +
                               machine.home().native() + "\n");
        // shim.db survives uninstall, as do installed runtimes.
        EXPECT_TRUE(fs::exists(machine.home() / "shim.db"));
    }
}

// --shell limits which rc files are cleaned, never the shims. A name matching no shell cleans no
// file and is no error. A later upper-case FISH reports 0 shims, since none are left, and clears
// only config.fish, while .zshrc keeps its block.
TEST(UninstallShellCommand, ShellOptionLimitsWhichFilesAreCleaned) {
    TestHome machine;
    ASSERT_EQ(machine.zavlin({"setup", "--no-runtime", "--shell", "zsh"}).status, 0);
    ASSERT_EQ(machine.zavlin({"setup", "--no-runtime", "--shell", "fish"}).status, 0);
    const fs::path zshrc = machine.user() / ".zshrc";
    const fs::path fish = machine.user() / ".config/fish/config.fish";

    // tcsh matches no known shell here, and unlike in setup it is not an error.
    const auto other = machine.zavlin({"uninstall-shell", "--shell", "tcsh"});
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_TRUE(contains(other.out, "removed 10 shims from "));
    EXPECT_TRUE(contains(other.out, "\nno shell config contained a zavlin block\n")) << other.out;
    EXPECT_FALSE(fs::exists(machine.bin() / "node"));

    const auto only_fish = machine.zavlin({"uninstall-shell", "--shell", "FISH"});
    EXPECT_TRUE(contains(only_fish.out, "removed 0 shims from ")) << only_fish.out;
    EXPECT_TRUE(contains(only_fish.out, "removed zavlin block from " + fish.native() + "\n"));
    EXPECT_EQ(test_support::read_text(fish), "");
    EXPECT_EQ(test_support::read_text(zshrc), render_rc_block(Shell::zsh, machine.bin()));
}

// A single quote in the home path becomes '\'' inside single quotes, so the pasted rm -rf gets the
// whole path as one word.
TEST(UninstallShellCommand, RemoveHintIsQuotedForTheShell) {
    TestHome machine;
    const fs::path home = machine.root() / "it's zavlin";
    machine.set_zavlin_home(home);
    const auto run = machine.zavlin({"uninstall-shell"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "  rm -rf '" + machine.root().native() + "/it'\\''s zavlin'\n"))
        << run.out;
}

}  // namespace
}  // namespace zavlin
