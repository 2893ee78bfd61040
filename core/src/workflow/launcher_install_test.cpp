/*
 * Checks the layout that install_launcher_files builds in a temporary home. The fixture writes the
 * two source programs: the launcher at mode 0644, so a 0755 result shows the install set the mode,
 * and the command-line program at 0755. Each test runs an install, then inspects entries with
 * lstat so that links are seen rather than followed. Link makers that always refuse drive the copy
 * fallback, and separate tests cover reinstalling from the installed files, replacing old entries
 * and stopping at the first error.
 */
#include "workflow/launcher_install.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "model/home.hpp"
#include "model/runtime_kind.hpp"
#include "login_shell/setup_status.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::read_text;
using test_support::TempDir;
using test_support::write_text;

// One entry as lstat reports it: the inode tells hard links to one file apart from copies, and the
// mode keeps only permission bits.
struct Stat {
    ino_t inode = 0;
    mode_t mode = 0;
    bool link = false;
};

// lstat does not follow a symbolic link, so a link reports itself; masking with 07777 drops the
// file type bits. A failing lstat records a test failure and returns a Stat of zeros.
Stat lstat_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return Stat{st.st_ino, static_cast<mode_t>(st.st_mode & 07777), S_ISLNK(st.st_mode)};
}

// A MakeLink that always fails, so the install falls back to copying.
std::error_code refuse(const fs::path&, const fs::path&) {
    return std::make_error_code(std::errc::operation_not_permitted);
}

class LauncherInstall : public ::testing::Test {
protected:
    LauncherInstall() {
        write_text(shim_source(), "shim program");
        write_text(cli_source(), "cli program");
        ::chmod(shim_source().c_str(), 0644);
        ::chmod(cli_source().c_str(), 0755);
    }
    fs::path folder() const { return m_folder.path(); }
    fs::path home() const { return m_folder.path() / "home"; }
    fs::path shim_source() const { return m_folder.path() / "build/zavlin-shim"; }
    fs::path cli_source() const { return m_folder.path() / "build/zavlin"; }
    fs::path shim() const { return libexec_dir(home()) / "zavlin-shim"; }
    fs::path cli() const { return libexec_dir(home()) / "zavlin"; }

private:
    TempDir m_folder;
};

TEST_F(LauncherInstall, LinksEverythingIntoAFreshHome) {
    ASSERT_TRUE(install_launcher_files(home(), shim_source(), cli_source()));

    // The empty name checks the home folder itself.
    for (const char* folder : {"", "bin", "runtimes", "security", "cache", "libexec"}) {
        EXPECT_TRUE(fs::is_directory(home() / folder)) << folder;
    }
    const Stat launcher = lstat_of(shim());
    EXPECT_FALSE(launcher.link);
    EXPECT_EQ(launcher.mode, 0755u);
    EXPECT_EQ(read_text(shim()), "shim program");

    EXPECT_TRUE(lstat_of(cli()).link);
    EXPECT_EQ(fs::read_symlink(cli()), cli_source());
    EXPECT_TRUE(lstat_of(home() / "bin/zavlin").link);
    EXPECT_EQ(fs::read_symlink(home() / "bin/zavlin"), cli());

    for (const std::string_view name : sorted_managed_commands()) {
        const Stat entry = lstat_of(shims_dir(home()) / name);
        EXPECT_FALSE(entry.link) << name;
        EXPECT_EQ(entry.inode, launcher.inode) << name;  // a hard link to the one launcher
    }

    // HOME points at the temporary folder, so the status is computed there and not from the real
    // user's home.
    const ScopedEnv user_home("HOME", folder().native());
    const auto status = compute_setup_status(home());
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->shims_installed);
}

TEST_F(LauncherInstall, CopiesWhereLinksCannotBeMade) {
    struct Case {
        bool symlinks;
        bool hard_links;
    };
    // No links, then only symbolic links, then only hard links; all links working is covered by
    // the first test.
    const Case cases[] = {{false, false}, {true, false}, {false, true}};
    for (const auto& c : cases) {
        // Each case starts from a fresh home.
        fs::remove_all(home());
        const LinkMaker system = system_link_maker();
        const LinkMaker links{c.symlinks ? system.symlink : MakeLink(refuse),
                              c.hard_links ? system.hard_link : MakeLink(refuse)};
        ASSERT_TRUE(install_launcher_files_with(home(), shim_source(), cli_source(), links));

        const Stat launcher = lstat_of(shim());
        for (const fs::path& tool : {cli(), home() / "bin/zavlin"}) {
            const Stat entry = lstat_of(tool);
            EXPECT_EQ(entry.link, c.symlinks) << tool;
            EXPECT_EQ(read_text(tool), "cli program") << tool;
            // A symbolic link's own mode says nothing about the copy fallback, so the mode is
            // checked only for copies.
            if (!c.symlinks) {
                EXPECT_EQ(entry.mode, 0755u) << tool;
            }
        }
        for (const std::string_view name : sorted_managed_commands()) {
            const fs::path entry_path = shims_dir(home()) / name;
            const Stat entry = lstat_of(entry_path);
            // A copy gets its own inode, so sharing the launcher's inode holds exactly when hard
            // links could be made.
            EXPECT_EQ(entry.inode == launcher.inode, c.hard_links) << name;
            EXPECT_EQ(entry.mode, 0755u) << name;
            EXPECT_EQ(read_text(entry_path), "shim program") << name;
        }
    }
}

TEST_F(LauncherInstall, RunningAgainFromTheInstalledFilesKeepsThem) {
    ASSERT_TRUE(install_launcher_files(home(), shim_source(), cli_source()));
    const Stat first = lstat_of(shim());

    // Setup started from libexec/zavlin itself: nothing is copied or linked onto itself.
    ASSERT_TRUE(install_launcher_files(home(), shim(), cli()));
    // An unchanged inode shows the launcher was neither removed nor copied again.
    EXPECT_EQ(lstat_of(shim()).inode, first.inode);
    EXPECT_EQ(read_text(shim()), "shim program");
    EXPECT_EQ(fs::read_symlink(cli()), cli_source());
    EXPECT_EQ(read_text(home() / "bin/node"), "shim program");
}

TEST_F(LauncherInstall, ReplacesOldEntries) {
    write_text(shims_dir(home()) / "node", "old launcher");
    // The second name shares the old entry's file: it keeps "old launcher" only if the install
    // removed bin/node before linking, rather than writing into it.
    fs::create_hard_link(shims_dir(home()) / "node", folder() / "kept");
    write_text(home() / "bin/zavlin", "old cli");
    write_text(cli(), "old cli");

    ASSERT_TRUE(install_launcher_files(home(), shim_source(), cli_source()));
    EXPECT_EQ(read_text(shims_dir(home()) / "node"), "shim program");
    EXPECT_EQ(read_text(folder() / "kept"), "old launcher");
    EXPECT_TRUE(lstat_of(home() / "bin/zavlin").link);
    EXPECT_EQ(fs::read_symlink(cli()), cli_source());
}

TEST_F(LauncherInstall, StopsAtTheFirstFailure) {
    // No launcher to copy: the error names its destination and no command is linked.
    const auto missing = install_launcher_files(home(), folder() / "nothing", cli_source());
    ASSERT_FALSE(missing);
    ASSERT_TRUE(missing.error().is<CoreError::Io>());
    // The error names the destination, not the missing source.
    EXPECT_EQ(missing.error().get_if<CoreError::Io>()->path, shim());
    EXPECT_FALSE(fs::exists(shims_dir(home()) / "node"));

    // A home below a file cannot be created.
    write_text(folder() / "file", "x");
    const auto blocked =
        install_launcher_files(folder() / "file/home", shim_source(), cli_source());
    ASSERT_FALSE(blocked);
    ASSERT_TRUE(blocked.error().is<CoreError::Io>());
    // The error names the home that could not be created.
    EXPECT_EQ(blocked.error().get_if<CoreError::Io>()->path, folder() / "file/home");
}

}  // namespace
}  // namespace zavlin
