/*
 * Tests compute_setup_status with HOME pointed at a temporary folder, SHELL unset and PATH fixed,
 * so results don't depend on the machine. It covers shell and rc-file selection, the conditions
 * for shims_installed, configured and on_path, and the stale marker.
 */
#include "login_shell/setup_status.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "model/home.hpp"
#include "model/runtime_kind.hpp"
#include "login_shell/rc_block.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::write_text;

class SetupStatusTest : public ::testing::Test {
protected:
    fs::path user_home() const { return m_folder.path() / "user"; }
    fs::path home() const { return user_home() / ".zavlin"; }

    // The launcher and every managed command in place.
    void install_shims() const {
        // Hard links to the launcher give every managed command an entry under the shims folder.
        write_text(libexec_dir(home()) / "zavlin-shim", "launcher");
        fs::create_directories(shims_dir(home()));
        for (const std::string_view name : sorted_managed_commands()) {
            fs::create_hard_link(libexec_dir(home()) / "zavlin-shim", shims_dir(home()) / name);
        }
    }

    // After a failure it returns a default status, so the test's own checks fail instead of
    // crashing.
    SetupStatus status() const {
        auto computed = compute_setup_status(home());
        EXPECT_TRUE(computed) << computed.error().message();
        return computed ? *computed : SetupStatus{};
    }

private:
    TempDir m_folder;
    ScopedEnv m_home{"HOME", user_home().native()};
    ScopedEnv m_shell{"SHELL", std::nullopt};
    ScopedEnv m_path{"PATH", "/usr/bin:/bin"};
};

TEST_F(SetupStatusTest, AFreshMachine) {
    const SetupStatus s = status();
    EXPECT_FALSE(s.shims_installed);
    EXPECT_FALSE(s.configured);
    EXPECT_FALSE(s.on_path);
    EXPECT_EQ(s.shell, Shell::zsh);
    EXPECT_EQ(s.rc_file, user_home() / ".zshrc");
    EXPECT_EQ(s.bin_dir, home() / "bin");
    EXPECT_EQ(s.home, home());
    EXPECT_EQ(s.cli_path, home() / "libexec/zavlin");
    EXPECT_FALSE(s.stale_cache);
}

TEST_F(SetupStatusTest, ShellAndRcFileFollowTheEnvironment) {
    struct Case {
        std::optional<std::string> shell;
        Shell reported;
        const char* rc;
    };
    // An unknown shell like ksh falls back to zsh, and /bin/sh counts as bash. Neither bash file
    // exists, so .bash_profile is chosen.
    const Case cases[] = {
        {std::nullopt, Shell::zsh, ".zshrc"},
        {"/bin/ksh", Shell::zsh, ".zshrc"},
        {"/bin/sh", Shell::bash, ".bash_profile"},
        {"/usr/bin/fish", Shell::fish, ".config/fish/config.fish"},
    };
    for (const auto& c : cases) {
        const ScopedEnv shell("SHELL", c.shell);
        const SetupStatus s = status();
        EXPECT_EQ(s.shell, c.reported) << c.shell.value_or("(unset)");
        EXPECT_EQ(s.rc_file, user_home() / c.rc);
    }
}

TEST_F(SetupStatusTest, NeedsHome) {
    const ScopedEnv unset("HOME", std::nullopt);
    const auto computed = compute_setup_status(home());
    ASSERT_FALSE(computed);
    EXPECT_EQ(computed.error().message(), "could not determine the home directory (is $HOME set?)");

    // An empty HOME yields the relative path ".zshrc".
    const ScopedEnv empty("HOME", "");  // accepted as it is
    ASSERT_TRUE(compute_setup_status(home()));
    EXPECT_EQ(compute_setup_status(home())->rc_file, ".zshrc");
}

TEST_F(SetupStatusTest, ShimsInstalledNeedsTheLauncherAndEveryCommand) {
    install_shims();
    EXPECT_TRUE(status().shims_installed);

    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const fs::path shim = libexec_dir(home()) / "zavlin-shim";
    const fs::path node = shims_dir(home()) / "node";
    // Each case breaks one condition on a freshly installed tree. A folder as launcher fails the
    // regular-file check, and a dangling link fails the existence check.
    const Case cases[] = {
        {"launcher missing", [&] { fs::remove(shim); }},
        {"launcher is a folder", [&] { fs::remove(shim), fs::create_directory(shim); }},
        {"one command missing", [&] { fs::remove(node); }},
        {"one command a dangling link",
         [&] { fs::remove(node), fs::create_symlink("gone", node); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(home());
        install_shims();
        c.spoil();
        EXPECT_FALSE(status().shims_installed) << c.what;
    }

    // A launcher reached through a link still counts.
    fs::remove_all(home());
    install_shims();
    // The launcher is moved and linked back. It still counts, because the check follows links.
    fs::rename(shim, home() / "real-shim");
    fs::create_symlink(home() / "real-shim", shim);
    EXPECT_TRUE(status().shims_installed);
}

TEST_F(SetupStatusTest, ConfiguredWhenTheRcFileHoldsABlock) {
    const fs::path rc = user_home() / ".zshrc";
    const std::string block = render_rc_block(Shell::zsh, "/elsewhere/bin");
    struct Case {
        std::optional<std::string> text;
        bool configured;
    };
    // Any complete block counts whatever folder it names. A lone start marker does not, and a
    // non-UTF-8 file fails its read and so counts as unconfigured.
    const Case cases[] = {
        {std::nullopt, false},
        {"export A=1\n", false},
        {"# >>> zavlin >>>\n", false},
        {"export A=1\n\n" + block, true},  // any block counts, whatever folder it names
        {block + "\xFF", false},           // not UTF-8
    };
    for (const auto& c : cases) {
        fs::remove(rc);
        if (c.text) write_text(rc, *c.text);
        EXPECT_EQ(status().configured, c.configured) << c.text.value_or("(none)");
    }
    // Something other than a file in its place: not configured, and no wait for a writer.
    fs::remove(rc);
    // A named pipe at the rc file's place must give false without the call waiting for a writer.
    ASSERT_EQ(::mkfifo(rc.c_str(), 0600), 0);
    EXPECT_FALSE(status().configured);
}

TEST_F(SetupStatusTest, OnPathComparesEntriesAsPaths) {
    const std::string bin = (home() / "bin").native();
    struct Case {
        std::optional<std::string> path;
        bool on_path;
    };
    // A trailing "/" or "//" still matches, and empty entries are passed over. A longer name
    // sharing the prefix does not match, and "~" is not expanded.
    const Case cases[] = {
        {std::nullopt, false},
        {"", false},
        {"/usr/bin:/bin", false},
        {bin, true},
        {"/usr/bin:" + bin + "/", true},
        {"/usr/bin:" + bin + "//:/bin", true},
        {"::" + bin, true},
        {"/usr/bin:" + bin + "x", false},
        {"~/.zavlin/bin", false},
    };
    for (const auto& c : cases) {
        const ScopedEnv path("PATH", c.path);
        EXPECT_EQ(status().on_path, c.on_path) << c.path.value_or("(unset)");
    }

    // A link to the folder is a different path.
    fs::create_directories(home() / "bin");
    // PATH names the link, not the folder, and paths are compared without resolving links, so
    // on_path stays false.
    fs::create_symlink(home() / "bin", user_home() / "zbin");
    const ScopedEnv path("PATH", (user_home() / "zbin").native());
    EXPECT_FALSE(status().on_path);
}

TEST_F(SetupStatusTest, StaleWhenTheMarkerExists) {
    EXPECT_FALSE(status().stale_cache);
    // Only the marker's existence matters, not its content.
    write_text(shim_stale_path(home()), "node");
    EXPECT_TRUE(status().stale_cache);
}

}  // namespace
}  // namespace zavlin
