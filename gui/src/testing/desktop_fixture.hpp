#pragma once
// The fixture of the display tests that drive the built app: a home of its own (HOME,
// ZAVLIN_HOME and the XDG folders, so the web view's data folder is inside it), outside services
// that refuse every connection unless the test serves them, a desktop handler for web links that
// records what it was asked to open, and a WebKitWebDriver that starts the app with automation
// allowed.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testing/fixture_server.hpp"
#include "testing/temp_dir.hpp"
#include "testing/webdriver_server.hpp"
#include "testing/webdriver_session.hpp"

namespace zavlin::test_support {

class DesktopFixture {
public:
    // `label` names the run's log in the artefacts folder ("{label}-webdriver.log"), which keeps
    // what the driver and the app wrote.
    // `environment` adds to or replaces the app's variables (ZAVLIN_SERVICE_BASE, say).
    enum class Automation { Allowed, NotAsked };
    explicit DesktopFixture(const std::string& label, Automation automation = Automation::Allowed,
                            const std::map<std::string, std::string>& environment = {});

    // Starts the app as a new session and waits until its page has loaded with the bridge;
    // throws when that takes longer than `limit`. The driver starts `program`, which is the app
    // or a script that ends by replacing itself with it (the driver gives the program it starts
    // every signal's default effect, a script can ignore some).
    std::unique_ptr<WebDriverSession> start_app(
        std::chrono::seconds limit = std::chrono::seconds(60),
        const std::filesystem::path& program = ZAVLIN_GUI_BINARY);

    // What the fixture's desktop handler was asked to open, one address a line.
    std::string opened_addresses() const;

    // The process of the app the driver started on this fixture's home; throws when none runs.
    pid_t app_pid() const;
    // Waits until process `pid` has ended (or is only left for its parent to reap); false when it
    // still runs after `limit`.
    static bool ended(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(20));
    // The folders the app keeps its tray icon in, in the fixture's runtime folder.
    std::vector<std::filesystem::path> tray_icon_folders() const;
    // What the driver and the app wrote on their outputs so far.
    std::string driver_log() const;

    const TempDir& root() const { return m_root; }
    // zavlin's home folder (created, empty).
    std::filesystem::path home() const { return m_root / "home/.zavlin"; }

    // Where the run keeps its artefacts: $ZAVLIN_GUI_ARTIFACTS, else a folder in the fixture.
    std::filesystem::path artifacts() const;

private:
    std::string m_label;
    TempDir m_root;
    RefusingAddress m_nowhere;
    std::map<std::string, std::string> m_env;
    std::unique_ptr<WebDriverServer> m_driver;
};

}  // namespace zavlin::test_support
