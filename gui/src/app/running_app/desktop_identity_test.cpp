// scripts/install-app.sh as a user runs it: the app lands in the layout the updater keeps, and the
// menu entry it writes is valid and names what the running app shows the desktop; a home the entry
// cannot name, a link at the updater's lock and a logout halfway through lose nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/context/app_context.hpp"
#include "testing/child_process.hpp"
#include "testing/fixture_assets.hpp"
#include "testing/temp_dir.hpp"
#include "testing/test_home.hpp"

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

// The script run for the user whose home folder is `home`, with the programs of `path_first`
// found before the system's when it is given.
test_support::ChildRun run_install_script(const fs::path& home, const fs::path& path_first = {}) {
    const char* build = std::getenv("ZAVLIN_BUILD_DIR");
    if (build == nullptr) ADD_FAILURE() << "run under ctest, which names the build folder";
    test_support::ChildSpec install;
    install.exe = ZAVLIN_INSTALL_APP_SCRIPT;
    install.env = test_support::inherited_environment(
        [](std::string_view name) { return name == "HOME" || name.starts_with("XDG_"); });
    install.env["HOME"] = home.string();
    install.env["ZAVLIN_BUILD_DIR"] = build != nullptr ? build : "";
    if (!path_first.empty()) install.env["PATH"] = path_first.string() + ":" + install.env["PATH"];
    return test_support::run_child(install);
}

TEST(DesktopEntry, InstallScriptWritesAValidEntryForTheRunningWindow) {
    const std::string identifier = build_app_context(fixture_ui_assets(), {})->package.identifier;
    // A home whose path must be quoted in the entry.
    const test_support::TempDir dir("zavlin-install-app");
    const fs::path home = dir / "home of someone";
    const fs::path data = home / ".local/share";
    const fs::path root = home / ".local/lib/zavlin-gui";
    // An older version installed before: the new one goes beside it.
    test_support::write_text(root / "versions/0.0.9/zavlin-gui", "old");
    fs::create_directory_symlink("versions/0.0.9", root / "current");

    const test_support::ChildRun run = run_install_script(home);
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

// A home whose path an entry cannot carry (one the desktop would not load, or not text) is
// refused before anything is built or installed.
TEST(DesktopEntry, InstallScriptRefusesAHomeTheEntryCannotName) {
    const struct {
        std::string_view home_name;
        std::string_view reason;
    } cases[] = {
        {"tab\there", "holds a control character"},
        {"new\nline", "holds a control character"},
        {"escape\x1b[31m", "holds a control character"},
        {"latin-1 caf\xe9", "is not valid UTF-8"},
        {"100%", "holds a %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home_name);
        const test_support::TempDir dir("zavlin-install-app");
        const fs::path home = dir / std::string(c.home_name);
        fs::create_directory(home);

        const test_support::ChildRun run = run_install_script(home);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing was installed"), std::string::npos) << run.err;
        EXPECT_TRUE(fs::is_empty(home));
    }
}

// A link at the updater's lock, dangling here, is refused: nothing is made through it, and
// nothing is installed.
TEST(DesktopEntry, InstallScriptRefusesALinkAtTheUpdateLock) {
    const test_support::TempDir dir("zavlin-install-app");
    const fs::path home = dir / "home";
    const fs::path root = home / ".local/lib/zavlin-gui";
    fs::create_directories(root);
    fs::create_symlink(dir / "elsewhere", root / ".update.lock");

    const test_support::ChildRun run = run_install_script(home);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(".update.lock is a link or not a regular file"), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "elsewhere")));
    EXPECT_FALSE(fs::exists(root / "versions" / ZAVLIN_VERSION));
    EXPECT_FALSE(fs::exists(home / ".local/share"));
}

// A stand-in for mv: its second call, the rename that would put the new version in place, renames
// nothing and sends the installer the signal named in mv.signal beside it; the other calls are the
// real mv's.
constexpr std::string_view k_stand_in_mv = R"sh(calls="$0.calls"
echo >>"$calls"
if [ "$(wc -l <"$calls")" -eq 2 ]; then
  kill -"$(cat "$0.signal")" "$PPID"
  exit 1
fi
PATH=${PATH#*:} exec mv "$@"
)sh";

// Reinstalling the same version moves the installed folder aside, then the new one in. A logout
// between the two renames ends the script with the old version back in place, whole, and `current`
// leading to it.
TEST(DesktopEntry, InstallScriptEndedBetweenTheRenamesKeepsTheInstalledVersion) {
    const struct {
        std::string_view name;
        int number;
    } signals[] = {{"TERM", SIGTERM}, {"HUP", SIGHUP}};
    for (const auto& signal : signals) {
        SCOPED_TRACE(signal.name);
        const test_support::TempDir dir("zavlin-install-app");
        const fs::path home = dir / "home";
        const fs::path root = home / ".local/lib/zavlin-gui";
        const fs::path installed = root / "versions" / ZAVLIN_VERSION;
        test_support::write_text(installed / "zavlin-gui", "installed app");
        test_support::write_text(installed / "icons/icon.png", "installed icon");
        fs::create_directory_symlink("versions/" ZAVLIN_VERSION, root / "current");
        const fs::path stand_in = dir / "stand-in";
        test_support::TestHome::write_script(stand_in / "mv", k_stand_in_mv);
        test_support::write_text(stand_in / "mv.signal", signal.name);

        const test_support::ChildRun run = run_install_script(home, stand_in);
        EXPECT_EQ(run.signal, signal.number) << run.out << run.err;
        EXPECT_EQ(test_support::read_text(root / "current/zavlin-gui"), "installed app");
        EXPECT_EQ(test_support::read_text(root / "current/icons/icon.png"), "installed icon");
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(root)) {
            left.push_back(entry.path().filename().string());
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{".update.lock", "current", "versions"}));
    }
}

}  // namespace
}  // namespace zavlin::gui
