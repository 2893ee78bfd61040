/*
 * Exercises install_root against real folders in a temporary directory: the rollback of a failed
 * switch, the refusal of a `current` that is no link, finding the root from a program path, and
 * that a real `cmake --install` yields a folder check_version_folder accepts.
 */
#include "update/install_root.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "testing/child_process.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::read_text;
using test_support::TempDir;
using test_support::write_text;

TEST(InstallRoot, AFailedSwitchPutsEverythingBack) {
    const TempDir dir;
    const fs::path root = dir.path();
    write_text(root / "versions" / "0.1.0" / "zavlin-gui", "running");
    fs::create_directory_symlink("versions/0.1.0", root / "current");
    write_text(root / "versions" / "0.2.0" / "zavlin-gui", "old");
    // 0.2.0 already exists with content that differs from the staged copy, so the checks below can
    // tell which folder ended where.
    write_text(root / ".staging-x" / "zavlin-gui", "new");
    // Something in the way of the new link makes the switch fail after the folders moved.
    write_text(root / ".current.new" / "file", "");

    // The old 0.2.0 folder is moved aside and staged is renamed in, then point_current fails on
    // the .current.new folder, so every move must be undone.
    auto activated = activate_version(root, root / ".staging-x", "0.2.0");
    ASSERT_FALSE(activated);
    EXPECT_EQ(fs::read_symlink(root / "current"), "versions/0.1.0");
    EXPECT_EQ(read_text(root / "versions" / "0.2.0" / "zavlin-gui"), "old");
    EXPECT_EQ(read_text(root / ".staging-x" / "zavlin-gui"), "new");
    // The emptied ".replaced-" holder must be gone too.
    for (const auto& entry : fs::directory_iterator(root)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".replaced-")) << entry.path();
    }
}

TEST(InstallRoot, ACurrentThatIsNoLinkIsLeftAlone) {
    const TempDir dir;
    write_text(dir / "current" / "zavlin-gui", "copied by hand");
    auto prepared = prepare_install_root(dir.path());
    // prepare_install_root refuses before changing anything, and its message names the path.
    ASSERT_FALSE(prepared);
    EXPECT_EQ(prepared.error().message(),
              "cannot install the update: " + (dir / "current").string() +
                  " is not a link to a version folder; nothing was changed");
}

TEST(InstallRoot, IsFoundFromTheProgramsOwnFolder) {
    const TempDir dir;
    const fs::path root = dir / "lib" / "zavlin-gui";
    write_text(root / "versions" / "0.1.0" / "zavlin-gui", "");
    fs::create_directory_symlink("versions/0.1.0", root / "current");
    // A build-folder program: its grandparent is not named versions.
    write_text(dir / "build" / "gui" / "zavlin-gui", "");

    EXPECT_EQ(install_root_of(root / "versions" / "0.1.0" / "zavlin-gui"), fs::canonical(root));
    // Started through the stable link: the same root.
    EXPECT_EQ(install_root_of(stable_program_path(root)), fs::canonical(root));
    EXPECT_EQ(install_root_of(dir / "build" / "gui" / "zavlin-gui"), std::nullopt);
    // A missing program fails canonical and gives nothing.
    EXPECT_EQ(install_root_of(dir / "missing" / "zavlin-gui"), std::nullopt);
}

// The app as `cmake --install` lays it out is a version folder the updater accepts: the layout a
// release archive must hold.
TEST(InstallRoot, CmakeInstallMakesAVersionFolder) {
    const char* build = std::getenv("ZAVLIN_BUILD_DIR");
    // The test fails rather than skips when the variable is unset.
    ASSERT_NE(build, nullptr) << "run under ctest, which names the build folder";
    const test_support::TempDir dir("zavlin-install");
    const fs::path folder = dir / "versions" / "0.1.0";

    test_support::ChildSpec spec;
    spec.exe = ZAVLIN_CMAKE_COMMAND;
    spec.args = {"--install", build, "--prefix", folder.string()};
    spec.env = test_support::inherited_environment([](std::string_view) { return false; });
    const test_support::ChildRun run = test_support::run_child(spec);
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    // check_version_folder covers the three programs; the icons are checked separately below.
    EXPECT_TRUE(check_version_folder(folder)) << "not a version folder";
    std::vector<std::string> top;
    for (const auto& entry : fs::directory_iterator(folder))
        top.push_back(entry.path().filename().string());
    // Sorted because directory order is unspecified; the folder must hold exactly these four
    // entries.
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"icons", "zavlin", "zavlin-gui", "zavlin-shim"}));
    EXPECT_TRUE(fs::is_regular_file(folder / "icons" / "icon.png"));
    EXPECT_TRUE(fs::is_regular_file(folder / "icons" / "tray-symbolic.svg"));
}

}  // namespace
}  // namespace zavlin
