// While another process holds one of the home's locks, through the built programs: nothing on the
// road of a `node` call waits for it, and every writer says once that it waits, goes on when the
// holder lets go, and stops at a signal having changed nothing. The holder is a real process that
// never lets go by itself; every call has the child runner's generous time-out, no time is
// asserted.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <thread>

#include "model/config.hpp"
#include "model/home.hpp"
#include "testing/fixture_server.hpp"
#include "testing/release_fixtures.hpp"
#include "testing/test_home.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::write_text;

// Polls `done` until it holds; false when it never did within a minute (a hang, not a time).
bool eventually(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A process holding the lock on `lock_file` until it is killed: flock(1) on a descriptor of a
// shell that then becomes `sleep`.
class LockHolder {
public:
    explicit LockHolder(const fs::path& lock_file) {
        fs::create_directories(lock_file.parent_path());
        const fs::path ready = lock_file.native() + ".held";
        testing::ChildSpec spec;
        spec.exe = "/bin/sh";
        spec.args = {"-c", "exec 9>>\"$0\" && flock 9 && : >\"$1\" && exec sleep 3600",
                     lock_file.native(), ready.native()};
        spec.env = {{"PATH", "/usr/bin:/bin"}};
        spec.started = [this](pid_t pid) { m_pid = pid; };
        m_run = std::async(std::launch::async, [spec] { return testing::run_child(spec); });
        EXPECT_TRUE(eventually([&] { return fs::exists(ready); })) << "no holder";
        fs::remove(ready);
    }
    ~LockHolder() { let_go(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    void let_go() {
        if (!m_run.valid()) return;
        EXPECT_TRUE(eventually([&] { return m_pid.load() != 0; }));
        ::kill(m_pid, SIGKILL);
        m_run.get();
    }

private:
    std::atomic<pid_t> m_pid{0};
    std::future<testing::ChildRun> m_run;
};

// A zavlin command running in the background, whose standard error can be read meanwhile.
class Running {
public:
    explicit Running(testing::ChildSpec spec) {
        spec.started = [this](pid_t pid) { m_pid = pid; };
        m_run = std::async(std::launch::async, [spec] { return testing::run_child(spec); });
        EXPECT_TRUE(eventually([&] { return m_pid.load() != 0; }));
    }

    // What the command has written to standard error so far: the file the runner captures it
    // in, found through the descriptor once the child has its own.
    std::string err_so_far() const {
        std::error_code ec;
        const fs::path file =
            fs::read_symlink("/proc/" + std::to_string(m_pid.load()) + "/fd/2", ec);
        if (ec || file.native().find("zavlin-child") == std::string::npos) return {};
        return read_text(file);
    }
    void signal(int number) const { ::kill(m_pid.load(), number); }
    testing::ChildRun finish() { return m_run.get(); }

private:
    std::atomic<pid_t> m_pid{0};
    std::future<testing::ChildRun> m_run;
};

std::string waiting_line(const fs::path& lock_file) {
    return "Waiting for another zavlin process, which holds " + lock_file.native() + "\u2026\n";
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Every file below `dir` with its content, lock files aside; folders end in "/".
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().lexically_relative(dir).string();
        if (entry.path().extension() == ".lock") continue;
        files[entry.is_directory() ? name + "/" : name] =
            entry.is_regular_file() ? read_text(entry.path()) : "";
    }
    return files;
}

class HeldLocks : public ::testing::Test {
protected:
    HeldLocks() {
        m_zv.service_base = m_server.base_url();
        m_releases.add({.kind = RuntimeKind::node, .version = "20.11.1", .lts = "iron"});
        m_releases.add({.kind = RuntimeKind::bun, .version = "1.1.34"});
        m_zv.install("node", "18.20.4", {"node"});
        m_zv.install("node", "20.18.0", {"node"});
        m_zv.set_defaults({{"node", "18.20.4"}});
        m_zv.install_launcher({"node"});
        m_app = m_zv.folder("dev/app");
        write_text(m_app / ".zavlinrc", "node 18.20.4\n");
        m_new = m_zv.folder("dev/new");
        write_text(m_new / ".nvmrc", "20\n");
        // The release indexes are cached, so that only what a command itself changes differs.
        EXPECT_EQ(m_zv.zavlin({"ls-remote", "bun"}).status, 0);
        EXPECT_EQ(m_zv.zavlin({"rehash"}).status, 0);
    }

    fs::path registry_lock() const { return registry_lock_path(m_zv.home()); }
    fs::path config_lock() const { return config_lock_path(m_zv.home()); }
    std::string node20() const { return m_zv.executable("node", "20.18.0", "node").native(); }

    // Everything a command may change: the home and the projects.
    std::map<std::string, std::string> state() const { return snapshot(m_zv.user()); }

    FixtureServer m_server;
    testing::ReleaseFixtures m_releases{m_server};
    testing::TestHome m_zv;
    fs::path m_app, m_new;
};

TEST_F(HeldLocks, NothingOnTheRoadOfANodeCallWaits) {
    const fs::path stale = m_zv.home() / "shim.stale";
    {
        const LockHolder registry(registry_lock());
        const LockHolder config(config_lock());
        const auto before = snapshot(m_zv.home());

        // Through the launcher, and `__exec` as it calls it: the version of the new project
        // runs, and neither its registration nor the rebuild happened.
        const auto launched = m_zv.launch("node", {"-v"}, m_new);
        EXPECT_EQ(launched.status, 0) << launched.err;
        EXPECT_EQ(launched.fields(), (std::vector<std::string>{"runtime", node20(), m_new, "-v"}));
        const auto exec = m_zv.zavlin({"__exec", "node", "--", "-v"}, m_new);
        EXPECT_EQ(exec.status, 0) << exec.err;
        EXPECT_EQ(exec.fields(), launched.fields());
        EXPECT_EQ(read_text(stale), "node");
        fs::remove(stale);
        EXPECT_EQ(snapshot(m_zv.home()), before);
    }

    // An install that stores no default leaves config.json's lock alone.
    const LockHolder config(config_lock());
    const auto installed = m_zv.zavlin({"install", "node@20.11.1"});
    EXPECT_EQ(installed.status, 0) << installed.err;
    EXPECT_EQ(load_config(m_zv.home())->defaults.at(RuntimeKind::node), "18.20.4");
}

// Each writer, while the lock it needs is held: it says so once, naming the lock file, and the
// signal sent then ends it at once with everything as it was.
TEST_F(HeldLocks, WritersSayTheyWaitAndStopAtASignalHavingChangedNothing) {
    const struct {
        bool registry;  // which lock is held: projects.json's, else config.json's
        std::vector<std::string> words;
        int signal;
    } cases[] = {
        {true, {"pin", "node@20", "--dir", m_app.native()}, SIGINT},
        {true, {"unpin", "--dir", m_app.native()}, SIGTERM},
        {true, {"use", "node@20"}, SIGHUP},
        {false, {"use", "node@20"}, SIGINT},
        {true, {"scan", m_zv.user().native() + "/dev"}, SIGTERM},
        {true, {"ignore", m_app.native()}, SIGHUP},
        {true, {"rehash"}, SIGINT},
        {false, {"install", "bun@1"}, SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[0] + (c.registry ? " waiting for projects.json" : " for config.json"));
        const fs::path lock = c.registry ? registry_lock() : config_lock();
        const LockHolder holder(lock);
        const auto before = state();

        Running command(m_zv.zavlin_spec(c.words, m_zv.user()));
        EXPECT_TRUE(eventually(
            [&] { return command.err_so_far().find(waiting_line(lock)) != std::string::npos; }));
        command.signal(c.signal);
        const testing::ChildRun run = command.finish();
        EXPECT_EQ(run.signal, c.signal) << run.err;
        EXPECT_EQ(count_of(run.err, waiting_line(lock)), 1u) << run.err;
        EXPECT_EQ(state(), before);
    }
}

TEST_F(HeldLocks, AWaitingWriterGoesOnOnceTheHolderLetsGo) {
    LockHolder holder(registry_lock());
    Running pin(m_zv.zavlin_spec({"pin", "node@20", "--dir", m_app.native()}, m_zv.user()));
    EXPECT_TRUE(eventually(
        [&] { return pin.err_so_far().find(waiting_line(registry_lock())) != std::string::npos; }));
    holder.let_go();
    const testing::ChildRun run = pin.finish();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_text(m_app / ".zavlinrc"), "node 20.18.0\n");
}

}  // namespace
}  // namespace zavlin
