// scripts/install-app.sh as a user runs it: the app lands in the layout the updater keeps, and the
// menu entry it writes is valid and names what the running app shows the desktop; a home the entry
// cannot name, a link at the updater's lock and signals halfway through lose nothing and leave no
// temporaries.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// A stand-in for the program it is named after, found first on the script's PATH. Each line of
// <name>.on, "<call> <what> <signals>", tells what its call of that number does:
//   runs   what the real program does, then sends the installer (its parent) the signals, before
//          the script has seen what the call did
//   fails  nothing but send the installer the signals, and fail
//   group  send the signals to the installer and to itself first, as a terminal or a logout
//          signals every process of the session, then what the real program does if still alive
// Every other call is the real program's.
constexpr std::string_view k_stand_in = R"sh(echo >>"$0.calls"
call=$(wc -l <"$0.calls")
name=${0##*/}
PATH=${PATH#*:}
what=""
while read -r on step list; do
  if [ "$on" -eq "$call" ]; then what=$step signals=$list; fi
done <"$0.on"
case $what in
  "") exec "$name" "$@" ;;
  group)
    for signal in $signals; do kill -"$signal" "$PPID" $$; done
    exec "$name" "$@" ;;
  runs) "$name" "$@" && status=0 || status=$? ;;
  fails) status=1 ;;
esac
for signal in $signals; do kill -"$signal" "$PPID"; done
exit "$status"
)sh";

// The names in `folder`, sorted; none when it does not exist.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What every version folder holds: the three programs and the icon.
constexpr std::array<std::string_view, 4> k_version_files = {"zavlin-gui", "zavlin", "zavlin-shim",
                                                             "icons/icon.png"};

bool is_whole_version(const fs::path& folder) {
    return std::ranges::all_of(
        k_version_files, [&](std::string_view name) { return fs::is_regular_file(folder / name); });
}

// Reinstalling the same version moves the installed folder aside, renames the new one into its
// place, then writes the icon and the menu entry beside their names first. Signals at any of those
// steps (a logout's HUP and TERM, Ctrl-C twice, a kill after a failed rename, a second signal to
// every process while the clean-up moves the installed version back, one while a temporary is
// named, made or written) end the script by one of them with a whole version behind `current`
// (the installed one until the new one is in place) and none of its temporaries left.
TEST(DesktopEntry, InstallScriptEndedBySignalsKeepsAWholeVersionAndLeavesNoTemporaries) {
    const std::string identifier = build_app_context(fixture_ui_assets(), {})->package.identifier;
    struct Step {
        int call;
        std::string_view what;  // "runs", "fails" or "group", as the stand-in reads it
        std::vector<int> signals;
    };
    const struct {
        std::string_view program;
        std::vector<Step> steps;
        bool installed_kept;
    } cases[] = {
        // The rename that would put the new version in place fails, and a signal follows.
        {"mv", {{2, "fails", {SIGTERM}}}, true},
        {"mv", {{2, "fails", {SIGHUP}}}, true},
        // Two signals in a row as the installed version is moved aside.
        {"mv", {{1, "runs", {SIGTERM, SIGHUP}}}, true},
        {"mv", {{1, "runs", {SIGINT, SIGINT}}}, true},
        {"mv", {{1, "runs", {SIGHUP, SIGTERM}}}, true},
        // A signal after the installed version is moved aside, and another to every process
        // while the clean-up renames it back.
        {"mv", {{1, "runs", {SIGTERM}}, {2, "group", {SIGHUP}}}, true},
        // The work folder named, then made.
        {"mktemp", {{1, "runs", {SIGTERM}}}, true},
        {"mkdir", {{2, "runs", {SIGINT}}}, true},
        // The menu entry written beside its name.
        {"cat", {{2, "runs", {SIGTERM, SIGHUP}}}, false},
    };
    for (const auto& c : cases) {
        std::string steps;
        std::vector<int> sent;
        for (const Step& step : c.steps) {
            steps += std::to_string(step.call) + " " + std::string(step.what);
            for (const int signal : step.signals) steps += " " + std::to_string(signal);
            steps += "\n";
            sent.insert(sent.end(), step.signals.begin(), step.signals.end());
        }
        SCOPED_TRACE(std::string(c.program) + " calls:\n" + steps);
        const test_support::TempDir dir("zavlin-install-app");
        const fs::path home = dir / "home";
        const fs::path data = home / ".local/share";
        const fs::path root = home / ".local/lib/zavlin-gui";
        const fs::path installed = root / "versions" / ZAVLIN_VERSION;
        for (std::string_view name : k_version_files) {
            test_support::write_text(installed / name, "installed app");
        }
        fs::create_directory_symlink("versions/" ZAVLIN_VERSION, root / "current");
        const fs::path stand_in = dir / "stand-in" / c.program;
        test_support::TestHome::write_script(stand_in, k_stand_in);
        test_support::write_text(stand_in.string() + ".on", steps);

        const test_support::ChildRun run = run_install_script(home, stand_in.parent_path());
        EXPECT_TRUE(std::ranges::find(sent, run.signal) != sent.end())
            << "ended by signal " << run.signal << ", status " << run.status << "\n"
            << run.err;
        EXPECT_TRUE(is_whole_version(root / "current"));
        EXPECT_EQ(test_support::read_text(root / "current/zavlin-gui") == "installed app",
                  c.installed_kept)
            << (c.installed_kept ? "the installed version is not back"
                                 : "the new version is not in place");
        EXPECT_EQ(names_in(root),
                  (std::vector<std::string>{".update.lock", "current", "versions"}));
        EXPECT_EQ(names_in(root / "versions"), std::vector<std::string>{ZAVLIN_VERSION});
        for (const fs::path& folder :
             {data / "applications", data / "icons/hicolor/512x512/apps"}) {
            for (const std::string& name : names_in(folder)) {
                EXPECT_FALSE(name.starts_with("." + identifier)) << folder / name;
            }
        }
    }
}

}  // namespace
}  // namespace zavlin::gui
