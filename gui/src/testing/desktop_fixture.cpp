/*
 * Builds a throwaway desktop for end-to-end tests of the app: a private home with XDG and runtime
 * folders, an environment holding only what the app needs, a fake opener of web links, and a
 * WebDriver server that starts the app. The later helpers read back what the app did through
 * /proc, the runtime folder and the opener's log. The driver is made last, after the environment
 * map is complete, because it receives that map.
 */
#include "testing/desktop_fixture.hpp"

#include <cstdlib>
#include <stdexcept>
#include <thread>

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
    : m_label(label), m_root("zavlin-gui-display") {
    const fs::path home = m_root / "home";
    const fs::path runtime = m_root / "run";
    fs::create_directories(home / ".zavlin");
    fs::create_directories(runtime);
    // Replacing the permissions with owner_all leaves mode 0700, the owner-only access
    // XDG_RUNTIME_DIR requires.
    fs::permissions(runtime, fs::perms::owner_all);

    // Only the listed variables come from the test's own environment; all the others are set here,
    // and the caller's map, applied last, overrides any of them.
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
    // Each address the app asks the desktop to open is appended as one line to the "opened" file,
    // which opened_addresses returns.
    write_text(opener,
               "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (m_root / "opened").string() + "'\n");
    fs::permissions(opener, fs::perms::owner_all);
    write_text(home / ".local/share/applications/zavlin-test-opener.desktop",
               "[Desktop Entry]\nType=Application\nName=Test opener\nExec=" + opener.string() +
                   " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n");
    // mimeapps.list makes the opener the default handler of http and https links for this home.
    write_text(home / ".config/mimeapps.list",
               "[Default Applications]\nx-scheme-handler/http=zavlin-test-opener.desktop\n"
               "x-scheme-handler/https=zavlin-test-opener.desktop\n");

    m_driver = std::make_unique<WebDriverServer>(ZAVLIN_WEBKIT_WEBDRIVER, m_env,
                                                 artifacts() / (m_label + "-webdriver.log"));
}

std::unique_ptr<WebDriverSession> DesktopFixture::start_app(std::chrono::seconds limit,
                                                            const fs::path& program) {
    auto session = std::make_unique<WebDriverSession>(m_driver->port(), program.string(), limit);
    // The app counts as started only once the page has fully loaded and window.__SHELL__ exists.
    session->wait_for("document.readyState === 'complete' && typeof window.__SHELL__ === 'object'");
    return session;
}

std::string DesktopFixture::opened_addresses() const {
    return read_text(m_root / "opened");
}

pid_t DesktopFixture::app_pid() const {
    // The app is the driver's child: found by its program and this fixture's home, which no other
    // test's app shares.
    const fs::path program = fs::canonical(ZAVLIN_GUI_BINARY);
    const std::string home_variable = "ZAVLIN_HOME=" + home().string();
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only entries whose names are all digits are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ec;
        // An unreadable link, such as another user's process or one that has just ended, gives an
        // empty path, which never equals the program.
        if (fs::read_symlink(entry.path() / "exe", ec) != program) continue;
        const std::string environment = read_text(entry.path() / "environ");
        // The variable must match whole, at the start of the NUL-separated block or between two
        // NULs, so a longer home beginning with this one does not match.
        if (environment.starts_with(home_variable + '\0') ||
            environment.find('\0' + home_variable + '\0') != std::string::npos)
            return static_cast<pid_t>(std::stol(name));
    }
    throw std::runtime_error("the app does not run");
}

bool DesktopFixture::ended(pid_t pid, std::chrono::milliseconds limit) {
    const fs::path stat = fs::path("/proc") / std::to_string(pid) / "stat";
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // "pid (name) state ...": gone, or a zombie.
        const std::string text = read_text(stat);
        const auto name_end = text.rfind(')');
        // The last ')' closes the name even if the name holds one, and the state letter sits two
        // characters after it; text with no ')' at all counts as ended.
        if (name_end == std::string::npos || text.substr(name_end + 2, 1) == "Z") return true;
        // Polls every 20 ms; false means the process still ran at the deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::vector<fs::path> DesktopFixture::tray_icon_folders() const {
    std::vector<fs::path> folders;
    // Entries of the private runtime folder whose names start with "zavlin-gui-" are returned.
    for (const auto& entry : fs::directory_iterator(m_root / "run"))
        if (entry.path().filename().string().starts_with("zavlin-gui-"))
            folders.push_back(entry.path());
    return folders;
}

std::string DesktopFixture::driver_log() const {
    return read_text(artifacts() / (m_label + "-webdriver.log"));
}

fs::path DesktopFixture::artifacts() const {
    const char* folder = std::getenv("ZAVLIN_GUI_ARTIFACTS");
    // An empty ZAVLIN_GUI_ARTIFACTS counts as unset; the folder is created on each call so logs
    // can be written into it.
    const fs::path path =
        folder != nullptr && *folder != '\0' ? fs::path(folder) : m_root / "artifacts";
    fs::create_directories(path);
    return path;
}

}  // namespace zavlin::test_support
