// The built app ending while a command waits for another zavlin process's lock, and on a signal:
// either way it takes the road of "Quit" (its tray icon's folder removed) within a moment, and a
// command left waiting changes nothing.

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "model/home.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/child_process.hpp"
#include "testing/desktop_fixture.hpp"
#include "testing/fixture_server.hpp"
#include "testing/page_driver.hpp"
#include "testing/temp_dir.hpp"
#include "testing/view_fixtures.hpp"

namespace zavlin::test_support {
namespace {

namespace fs = std::filesystem;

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

}  // namespace
}  // namespace zavlin::test_support
