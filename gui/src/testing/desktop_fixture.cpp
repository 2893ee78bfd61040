#include "testing/desktop_fixture.hpp"

#include <cstdlib>

namespace zavlin::test_support {
namespace fs = std::filesystem;

namespace {

// The variables of the test's own environment that reach the app: the display and session bus
// that xvfb-run and dbus-run-session set up, and the search path.
constexpr const char* k_passed_through[] = {"DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                                            "PATH"};

}  // namespace

DesktopFixture::DesktopFixture(const std::string& label, Automation automation,
                               const std::map<std::string, std::string>& environment)
    : m_root("zavlin-gui-display") {
    const fs::path home = m_root / "home";
    const fs::path runtime = m_root / "run";
    fs::create_directories(home / ".zavlin");
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);

    for (const char* name : k_passed_through)
        if (const char* value = std::getenv(name)) m_env[name] = value;
    m_env["HOME"] = home.string();
    m_env["ZAVLIN_HOME"] = (home / ".zavlin").string();
    m_env["XDG_DATA_HOME"] = (home / ".local/share").string();
    m_env["XDG_CONFIG_HOME"] = (home / ".config").string();
    m_env["XDG_CACHE_HOME"] = (home / ".cache").string();
    m_env["XDG_RUNTIME_DIR"] = runtime.string();
    m_env["ZAVLIN_SERVICE_BASE"] = m_nowhere.url("");
    if (automation == Automation::Allowed) m_env["ZAVLIN_GUI_AUTOMATION"] = "1";
    for (const auto& [name, value] : environment) m_env[name] = value;

    // The desktop's handler of web links: a script that notes each address it gets.
    const fs::path opener = m_root / "opener.sh";
    write_text(opener,
               "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (m_root / "opened").string() + "'\n");
    fs::permissions(opener, fs::perms::owner_all);
    write_text(home / ".local/share/applications/zavlin-test-opener.desktop",
               "[Desktop Entry]\nType=Application\nName=Test opener\nExec=" + opener.string() +
                   " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n");
    write_text(home / ".config/mimeapps.list",
               "[Default Applications]\nx-scheme-handler/http=zavlin-test-opener.desktop\n"
               "x-scheme-handler/https=zavlin-test-opener.desktop\n");

    m_driver = std::make_unique<WebDriverServer>(ZAVLIN_WEBKIT_WEBDRIVER, m_env,
                                                 artifacts() / (label + "-webdriver.log"));
}

std::unique_ptr<WebDriverSession> DesktopFixture::start_app(std::chrono::seconds limit) {
    auto session = std::make_unique<WebDriverSession>(m_driver->port(), ZAVLIN_GUI_BINARY, limit);
    session->wait_for("document.readyState === 'complete' && typeof window.__SHELL__ === 'object'");
    return session;
}

std::string DesktopFixture::opened_addresses() const {
    return read_text(m_root / "opened");
}

fs::path DesktopFixture::artifacts() const {
    const char* folder = std::getenv("ZAVLIN_GUI_ARTIFACTS");
    const fs::path path =
        folder != nullptr && *folder != '\0' ? fs::path(folder) : m_root / "artifacts";
    fs::create_directories(path);
    return path;
}

}  // namespace zavlin::test_support
