// scripts/install-app.sh as a user runs it: the app lands in the layout the updater keeps, and the
// menu entry it writes is valid and names what the running app shows the desktop.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/context/app_context.hpp"
#include "testing/child_process.hpp"
#include "testing/fixture_assets.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin::gui {
namespace {

namespace fs = std::filesystem;

// The keys of the entry's [Desktop Entry] group.
std::map<std::string, std::string> entry_keys(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

TEST(DesktopEntry, InstallScriptWritesAValidEntryForTheRunningWindow) {
    const char* build = std::getenv("ZAVLIN_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "run under ctest, which names the build folder";
    const std::string identifier = build_app_context(fixture_ui_assets(), {})->package.identifier;
    // A home whose path must be quoted in the entry.
    const test_support::TempDir dir("zavlin-install-app");
    const fs::path home = dir / "home of someone";
    const fs::path data = home / ".local/share";
    const fs::path root = home / ".local/lib/zavlin-gui";
    // An older version installed before: the new one goes beside it.
    test_support::write_text(root / "versions/0.0.9/zavlin-gui", "old");
    fs::create_directory_symlink("versions/0.0.9", root / "current");

    test_support::ChildSpec install;
    install.exe = ZAVLIN_INSTALL_APP_SCRIPT;
    install.env = test_support::inherited_environment(
        [](std::string_view name) { return name == "HOME" || name.starts_with("XDG_"); });
    install.env["HOME"] = home.string();
    install.env["ZAVLIN_BUILD_DIR"] = build;
    const test_support::ChildRun run = test_support::run_child(install);
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    EXPECT_EQ(fs::read_symlink(root / "current"), "versions/" ZAVLIN_VERSION);
    EXPECT_TRUE(fs::is_regular_file(root / "versions/" ZAVLIN_VERSION "/zavlin-gui"));
    EXPECT_TRUE(fs::is_regular_file(root / "versions/0.0.9/zavlin-gui"));

    const fs::path entry = data / "applications" / (identifier + ".desktop");
    test_support::ChildSpec validate;
    validate.exe = ZAVLIN_DESKTOP_FILE_VALIDATE;
    validate.args = {entry.string()};
    const test_support::ChildRun checked = test_support::run_child(validate);
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out + checked.err, "");

    // The entry starts the app through `current`, shows the icon installed with it, and names
    // the class of the window the app opens, which the desktop matches to the entry.
    const auto keys = entry_keys(test_support::read_text(entry));
    EXPECT_EQ(keys.at("Exec"), "\"" + (root / "current/zavlin-gui").string() + "\"");
    EXPECT_EQ(keys.at("Icon"), identifier);
    EXPECT_TRUE(fs::is_regular_file(data / "icons/hicolor/512x512/apps" / (identifier + ".png")));
    EXPECT_EQ(keys.at("StartupWMClass"), identifier);
    EXPECT_EQ(keys.at("Name"), "zavlin");
}

}  // namespace
}  // namespace zavlin::gui
