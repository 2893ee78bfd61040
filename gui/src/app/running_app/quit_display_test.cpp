// The built app ending while a command waits for another zavlin process's lock, while an update
// check (its answer or its host name's lookup), a runtime's download or a scan's walk is under
// way, and on a signal: every way it takes
// the road of "Quit" (its tray icon's folder removed) within a moment, and the work it left
// changes nothing.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "model/home.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/child_process.hpp"
#include "testing/desktop_fixture.hpp"
#include "testing/fixture_server.hpp"
#include "testing/gate.hpp"
#include "testing/page_driver.hpp"
#include "testing/release_fixtures.hpp"
#include "testing/temp_dir.hpp"
#include "testing/view_fixtures.hpp"

namespace zavlin::test_support {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Another process holding `lock_file` with flock until the holder goes.
class LockHolder {
public:
    explicit LockHolder(const fs::path& lock_file) : m_ready(lock_file.string() + ".held") {
        // The shell takes the lock, says so with a file, and becomes a sleep that keeps it.
        ChildSpec spec;
        spec.exe = "/bin/sh";
        spec.args = {"-c", "exec 9>>\"$0\" && flock 9 && : > \"$1\" && exec sleep 600",
                     lock_file.string(), m_ready.string()};
        spec.env = inherited_environment([](std::string_view) { return false; });
        spec.started = [this](pid_t pid) { m_pid = pid; };
        m_thread = std::thread([this, spec] {
            run_child(spec);
            m_done = true;
        });
        while (!fs::exists(m_ready) && !m_done)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!fs::exists(m_ready)) {
            m_thread.join();
            throw std::runtime_error("flock could not take " + lock_file.string());
        }
    }
    ~LockHolder() {
        ::kill(m_pid, SIGKILL);
        m_thread.join();
        fs::remove(m_ready);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    const fs::path m_ready;
    std::atomic<pid_t> m_pid{0};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(AppQuit, ClosingTheWindowWhileAPinWaitsEndsTheAppAndChangesNothing) {
    FixtureServer feeds;
    serve_security_feeds(feeds);
    DesktopFixture fixture("quit-waiting", DesktopFixture::Automation::Allowed,
                           {{"ZAVLIN_SERVICE_BASE", feeds.base_url()}});
    const fs::path home = fixture.home();
    const fs::path beta = fixture.root() / "home/dev/beta";
    install_nodes(home, {"20.9.0", "20.10.0"}, "20.10.0");
    register_projects(
        home, {project_at(beta.parent_path(), "beta", {{".nvmrc", "20.9.0"}}, days_ago(0))});
    const std::string registry = read_text(registry_path(home));

    const auto app = fixture.start_app();
    const pid_t pid = fixture.app_pid();
    ASSERT_EQ(fixture.tray_icon_folders().size(), 1u);
    PageDriver page(*app);
    page.open_view("projects");
    page.click("#view tr.clickable td", "beta");

    // Another zavlin process holds the registry: the page says so where the lock's progress shows,
    // in the command line's words, and standard error has the line once.
    const fs::path lock = registry_lock_path(home);
    const LockHolder holder(lock);
    page.click("#view tr.detail .lock-picker button", "Lock this version");
    const std::string notice =
        "Waiting for another zavlin process, which holds " + lock.string() + "\u2026";
    page.wait_for_toast(notice);
    EXPECT_EQ(page.text("#toast"), notice);
    EXPECT_EQ(count_of(fixture.driver_log(), "zavlin-gui: " + notice + "\n"), 1u)
        << fixture.driver_log();

    // Closing the window ends the app by its own road while the lock is still held, and the pin
    // left waiting writes nothing.
    app->close_window();
    ASSERT_TRUE(DesktopFixture::ended(pid));
    EXPECT_TRUE(fixture.tray_icon_folders().empty());
    EXPECT_FALSE(fs::exists(beta / ".zavlinrc"));
    EXPECT_EQ(read_text(registry_path(home)), registry);
}

TEST(AppQuit, ASignalEndsTheAppAsQuitDoes) {
    DesktopFixture fixture("quit-signal");
    const auto app = fixture.start_app();
    const pid_t pid = fixture.app_pid();
    ASSERT_EQ(fixture.tray_icon_folders().size(), 1u);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(DesktopFixture::ended(pid));
    EXPECT_TRUE(fixture.tray_icon_folders().empty());
}

// Which of the signals that end a program process `pid` ignores.
std::set<int> ignored_signals(pid_t pid) {
    const std::string status = read_text(fs::path("/proc") / std::to_string(pid) / "status");
    const auto line = status.find("\nSigIgn:\t");
    if (line == std::string::npos) throw std::runtime_error("no SigIgn line for the app");
    const unsigned long long mask = std::stoull(status.substr(line + 9, 16), nullptr, 16);
    std::set<int> ignored;
    for (const int signal : {SIGHUP, SIGINT, SIGTERM})
        if ((mask >> (signal - 1)) & 1U) ignored.insert(signal);
    return ignored;
}

// A signal ignored when the app started (SIGHUP under nohup, SIGINT from a script) stays
// ignored: the app survives it, and SIGTERM still ends it as Quit does.
TEST(AppQuit, ASignalIgnoredAtStartStaysIgnored) {
    DesktopFixture fixture("quit-ignored");
    const fs::path nohup = fixture.root() / "nohup.sh";
    write_text(nohup, std::string("#!/bin/sh\ntrap '' HUP INT\nexec '") + ZAVLIN_GUI_BINARY +
                          "' \"$@\"\n");
    fs::permissions(nohup, fs::perms::owner_all);
    const auto app = fixture.start_app(60s, nohup);
    const pid_t pid = fixture.app_pid();
    EXPECT_EQ(ignored_signals(pid), (std::set<int>{SIGHUP, SIGINT}));

    // The signals are dropped where they are sent: the app still answers through its main loop.
    ASSERT_EQ(::kill(pid, SIGHUP), 0);
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    EXPECT_EQ(app->execute("return document.readyState;"), "complete");
    EXPECT_EQ(fixture.tray_icon_folders().size(), 1u);

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(DesktopFixture::ended(pid));
    EXPECT_TRUE(fixture.tray_icon_folders().empty());
}

// Everything in the home but its caches (which the page's reads refresh): each entry's path, and
// a file's content.
std::vector<std::string> home_state(const fs::path& home) {
    std::vector<std::string> state;
    for (auto it = fs::recursive_directory_iterator(home); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path relative = it->path().lexically_relative(home);
        if (relative == "cache") {
            it.disable_recursion_pending();
            continue;
        }
        std::string entry = relative.string();
        if (it->is_regular_file()) entry += ": " + read_text(it->path());
        state.push_back(std::move(entry));
    }
    std::sort(state.begin(), state.end());
    return state;
}

// Polls `done` until it holds; false when it still does not after a minute.
bool eventually(const std::function<bool()>& done) {
    for (const auto deadline = std::chrono::steady_clock::now() + 1min;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
        if (done()) return true;
    }
    return false;
}

// What a case of quitting works with. The gate opens before the server goes, so that the answers
// it holds end.
struct QuitScene {
    Gate gate;
    FixtureServer server;
    TempDir work{"zavlin-quit"};
    ~QuitScene() { gate.open(); }

    fs::path tree() const { return work / "dev"; }
    // The tree's folders that a walk opened, one a line, as the slow disk notes them.
    fs::path opened() const { return work / "opened"; }
    // Made when the lookup that the silent name server never answers began.
    fs::path looked_up() const { return work / "looked-up"; }
};

// How many folders the tree of the slow disk holds: walking them all takes many seconds.
constexpr std::size_t k_slow_folders = 500;

enum class QuitRoad { close_window, sigterm };

// What stands in for the machine's slow parts: the folders of the tree open as slowly as on a
// busy disk, or the lookup of the services' host name never ends.
enum class StandIn { none, slow_disk, silent_name_server };

struct QuitCase {
    const char* name;
    // Serves what the work fetches and lays out what it reads.
    std::function<void(QuitScene&)> prepare;
    StandIn stand_in;
    // What the user does, then whether the work is under way.
    std::function<void(PageDriver&, const QuitScene&)> start;
    std::function<bool(const QuitScene&)> running;
    QuitRoad road;
};

TEST(AppQuit, WorkUnderWayStopsAndChangesNothing) {
    const QuitCase cases[] = {
        {"an update check that the server accepted and never answers",
         [](QuitScene& scene) {
             // The page checks at every start.
             scene.server.route("/updates/updates.json", [&scene](const LoggedRequest&) {
                 scene.gate.wait();
                 return FixtureResponse::status_only(404);
             });
         },
         StandIn::none, [](PageDriver&, const QuitScene&) {},
         [](const QuitScene& scene) { return scene.gate.reached(); }, QuitRoad::sigterm},
        {"an update check whose host name is never looked up", [](QuitScene&) {},
         StandIn::silent_name_server, [](PageDriver&, const QuitScene&) {},
         [](const QuitScene& scene) { return fs::exists(scene.looked_up()); }, QuitRoad::sigterm},
        {"a runtime's download that the server holds after its first piece",
         [](QuitScene& scene) {
             ReleaseFixtures releases(scene.server);
             const ServedRelease served =
                 releases.add({RuntimeKind::node, "22.11.0", std::nullopt, false, 256 * 1024});
             scene.server.route(
                 served.archive_path,
                 FixtureResponse::ok(served.archive).paced(64 * 1024, [&scene](std::size_t) {
                     scene.gate.wait();
                     return false;
                 }));
         },
         StandIn::none,
         [](PageDriver& page, const QuitScene&) {
             page.open_view("runtimes");
             page.click("#view .toolbar button", "Install a runtime…");
             page.click("#view .picker tr[data-version='22.11.0'] button", "Install");
         },
         [](const QuitScene& scene) { return scene.gate.reached(); }, QuitRoad::close_window},
        {"a scan's walk of a tree on a slow disk",
         [](QuitScene& scene) {
             for (std::size_t i = 0; i < k_slow_folders; ++i)
                 fs::create_directories(scene.tree() / ("zavlin-slow-" + std::to_string(i)));
         },
         StandIn::slow_disk,
         [](PageDriver& page, const QuitScene& scene) {
             page.open_view("projects");
             page.type("#view [data-focus='scan-path']", scene.tree().string());
             page.click("#view .toolbar button", "Scan");
         },
         [](const QuitScene& scene) { return fs::exists(scene.opened()); }, QuitRoad::close_window},
    };
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(c.name);
        QuitScene scene;
        c.prepare(scene);
        std::map<std::string, std::string> environment = {
            {"ZAVLIN_SERVICE_BASE", scene.server.base_url()}};
        if (c.stand_in == StandIn::slow_disk) {
            environment["LD_PRELOAD"] = ZAVLIN_SLOW_FOLDERS_PATH;
            environment["ZAVLIN_TEST_SLOW_FOLDERS"] = scene.opened().string();
        }
        if (c.stand_in == StandIn::silent_name_server) {
            environment["LD_PRELOAD"] = ZAVLIN_SILENT_NAME_SERVER_PATH;
            environment["ZAVLIN_TEST_SILENT_NAME_SERVER"] = scene.looked_up().string();
            environment["ZAVLIN_SERVICE_BASE"] =
                std::string("https://") + ZAVLIN_SILENTLY_LOOKED_UP_HOST;
        }
        DesktopFixture fixture("quit-under-way", DesktopFixture::Automation::Allowed, environment);
        // The home's folders as any run leaves them, a version installed and a project
        // registered; the security data fresh, so nothing else is fetched.
        const fs::path home = fixture.home();
        ASSERT_TRUE(ensure_home_dirs(home));
        install_nodes(home, {"20.9.0"}, "20.9.0");
        register_projects(home, {project_at(fixture.root() / "home/dev", "beta",
                                            {{".nvmrc", "20.9.0"}}, days_ago(0))});
        write_cache_aged(home, {}, {}, 0s);
        const std::vector<std::string> before = home_state(home);

        const auto app = fixture.start_app();
        const pid_t pid = fixture.app_pid();
        PageDriver page(*app);
        c.start(page, scene);
        ASSERT_TRUE(eventually([&] { return c.running(scene); }));

        // Gone within moments (the limit only guards against a hang), while the work still
        // waits on the server, the name server or the disk.
        if (c.road == QuitRoad::close_window)
            app->close_window();
        else
            ASSERT_EQ(::kill(pid, SIGTERM), 0);
        EXPECT_TRUE(DesktopFixture::ended(pid, 5s));
        EXPECT_TRUE(fixture.tray_icon_folders().empty());
        EXPECT_EQ(home_state(home), before);
        // The walk left the folders it had not reached unopened.
        if (c.stand_in == StandIn::slow_disk) {
            EXPECT_LT(count_of(read_text(scene.opened()), "\n"), k_slow_folders);
        }
    }
}

}  // namespace
}  // namespace zavlin::test_support
