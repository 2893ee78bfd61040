// `zavlin rehash` on a temporary home.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "model/registry.hpp"
#include "testing/test_home.hpp"

namespace zavlin {
namespace {
namespace fs = std::filesystem;
using test_support::ChildRun;
using test_support::TestHome;

// The names in `folder` that start with ".tmp", sorted.
std::vector<std::string> temporaries_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().native().starts_with(".tmp"))
            names.push_back(entry.path().filename().native());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The environment that has the program send itself `signal` before its `change`th change of a
// name in the file system.
std::map<std::string, std::string> signal_at_change(int change, int signal) {
    return {{"LD_PRELOAD", ZAVLIN_KILL_AT_CHANGE_PATH},
            {"ZAVLIN_TEST_KILL_AT_CHANGE", std::to_string(change)},
            {"ZAVLIN_TEST_KILL_SIGNAL", std::to_string(signal)}};
}

TEST(RehashCommand, ReportsTheCacheAndDroppedProjects) {
    TestHome machine;
    const fs::path home = machine.home();
    const fs::path db = home / "shim.db";
    const auto first = machine.zavlin({"rehash"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "rebuilt 1 entries, 0 tool paths, " + std::to_string(fs::file_size(db)) +
                             " bytes \u2192 " + db.native() + "\n");

    // Two registered projects, one of them gone; the stale marker goes as well.
    ProjectRegistry registry;
    for (const char* name : {"kept", "gone"}) {
        fs::create_directories(machine.root() / name);
        registry.projects.emplace_back();
        registry.projects.back().path = machine.root() / name;
        registry.projects.back().name = name;
    }
    ASSERT_TRUE(save_registry(home, registry));
    fs::remove_all(machine.root() / "gone");
    test_support::write_text(home / "shim.stale", "node");

    const auto second = machine.zavlin({"rehash"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "rebuilt 2 entries, 0 tool paths, " + std::to_string(fs::file_size(db)) +
                              " bytes \u2192 " + db.native() +
                              "\n  1 registered project(s) no longer exist and were dropped\n");
    EXPECT_FALSE(fs::exists(home / "shim.stale"));
    auto after = load_registry(home);
    ASSERT_TRUE(after);
    ASSERT_EQ(after->projects.size(), 1u);
    EXPECT_EQ(after->projects[0].name, "kept");
}

TEST(RehashCommand, FailedWriteIsTheErrorAndNothingElse) {
    TestHome machine;
    test_support::write_text(machine.home() / "projects.json", "{ broken");
    const auto run = machine.zavlin({"rehash"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("error: ")) << run.err;
}

// A signal that asks the program to end, arriving before any of the changes a rehash makes (the
// registry's save, the cache's rename), ends it once that change is made: no temporary is left.
TEST(RehashCommand, ASignalDuringAWriteLeavesNoTemporary) {
    TestHome machine;
    const fs::path home = machine.home();
    fs::create_directories(machine.root() / "kept");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        bool completed = false;
        for (int change = 1; change <= 20 && !completed; ++change) {
            SCOPED_TRACE("signal " + std::to_string(signal) + " before change " +
                         std::to_string(change));
            // A gone project, so that the registry is saved too.
            ProjectRegistry registry;
            for (const char* name : {"kept", "gone"}) {
                registry.projects.emplace_back();
                registry.projects.back().path = machine.root() / name;
                registry.projects.back().name = name;
            }
            ASSERT_TRUE(save_registry(home, registry));
            const ChildRun run =
                machine.zavlin({"rehash"}, machine.user(), signal_at_change(change, signal));
            completed = run.signal == 0;
            if (!completed) {
                EXPECT_EQ(run.signal, signal) << run.err;
            }
            EXPECT_EQ(temporaries_in(home), std::vector<std::string>{});
        }
        EXPECT_TRUE(completed);
    }
}

// A rehash killed before it renamed its cache into place leaves its temporary, which the next
// rehash sweeps; one stopped there, its write under way, keeps its temporary and completes.
TEST(RehashCommand, TheNextWriteSweepsAKilledWritersTemporaryAndKeepsALiveOnes) {
    TestHome machine;
    const fs::path home = machine.home();
    ASSERT_EQ(machine.zavlin({"rehash"}).status, 0);

    // Held before its first change, the rename of its temporary over shim.db.
    std::promise<pid_t> started;
    auto held_child = machine.zavlin_spec({"rehash"}, machine.user());
    held_child.env.merge(signal_at_change(1, SIGSTOP));
    held_child.started = [&started](pid_t pid) { started.set_value(pid); };
    std::future<ChildRun> held =
        std::async(std::launch::async, test_support::run_child, held_child);
    const pid_t held_pid = started.get_future().get();
    siginfo_t stopped{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(held_pid), &stopped, WSTOPPED | WNOWAIT), 0);
    const std::vector<std::string> live = temporaries_in(home);
    ASSERT_EQ(live.size(), 1u);

    // Killed at the same point.
    EXPECT_EQ(machine.zavlin({"rehash"}, machine.user(), signal_at_change(1, SIGKILL)).signal,
              SIGKILL);
    EXPECT_EQ(temporaries_in(home).size(), 2u);

    const ChildRun next = machine.zavlin({"rehash"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(temporaries_in(home), live);

    ::kill(held_pid, SIGCONT);
    const ChildRun resumed = held.get();
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(temporaries_in(home), std::vector<std::string>{});
}

}  // namespace
}  // namespace zavlin
