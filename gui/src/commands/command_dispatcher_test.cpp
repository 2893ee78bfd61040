// The command frame: which names exist, where commands run, how arguments are decoded, and that
// every request is answered exactly once, also when its body fails abnormally.

#include "commands/command_dispatcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include "commands/command_table.hpp"
#include "commands/frame/worker_pool.hpp"
#include "commands/harness/recording_host.hpp"
#include "commands/testing/command_fixture.hpp"
#include "install/staging.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin::gui {
namespace {

using test_support::CommandFixture;

// Pins both the full table order and the subset that runs on the caller, so adding a command or
// moving an entry means updating both lists here.
TEST(CommandTable, HoldsTheCommandsInComparisonOrder) {
    const std::vector<std::string_view> expected = {"dashboard",
                                                    "projects",
                                                    "runtimes",
                                                    "remote_versions",
                                                    "project_git",
                                                    "audit",
                                                    "install",
                                                    "uninstall",
                                                    "set_default",
                                                    "pin",
                                                    "unpin",
                                                    "scan",
                                                    "unused_runtimes",
                                                    "rehash",
                                                    "ignore_project",
                                                    "unignore_project",
                                                    "ignored_projects",
                                                    "third_party_notices",
                                                    "command_reference",
                                                    "log_error",
                                                    "check_update",
                                                    "install_update",
                                                    "setup_status",
                                                    "setup_preview",
                                                    "doctor",
                                                    "setup_now",
                                                    "reveal",
                                                    "refresh_tray"};
    std::vector<std::string_view> names;
    std::vector<std::string_view> inline_names;
    for (const CommandEntry& entry : command_table()) {
        names.push_back(entry.name);
        if (entry.runs == CommandRuns::on_caller) inline_names.push_back(entry.name);
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(inline_names,
              (std::vector<std::string_view>{"third_party_notices", "command_reference",
                                             "log_error", "reveal", "refresh_tray"}));
}

// Adds nothing to CommandFixture; it only names these tests' fixture.
class CommandFrame : public CommandFixture {};

TEST_F(CommandFrame, UnknownNamesAreLeftUnanswered) {
    // Matching is by exact bytes: a different case, a trailing space, the empty name and a
    // trailing newline all miss. dispatch then returns false and never calls the reply.
    for (const std::string_view name : {"Rehash", "rehash ", "", "__exec", "doctor\n"}) {
        bool answered = false;
        EXPECT_FALSE(m_dispatcher.dispatch(name, nlohmann::json::object(), [&](CommandAnswer) {
            answered = true;
        })) << name;
        EXPECT_FALSE(answered);
    }
}

// Decoding happens before the body: every row fails (or succeeds) without touching the home.
TEST_F(CommandFrame, DecodesArgumentsKeyByKey) {
    // Each row holds a command, its args and the expected answer text. A row whose answer is
    // "null" is the only kind expected to succeed.
    const struct {
        const char* name;
        nlohmann::json args;
        std::string answer;  // the error text, or the value's JSON
    } cases[] = {
        {"set_default", nlohmann::json::object(),
         "invalid args `spec` for command `set_default`: command set_default missing required key "
         "spec"},
        {"scan",
         {{"root", "/nowhere"}, {"sizes", "yes"}},
         "invalid args `sizes` for command `scan`: invalid type: string, expected a boolean"},
        {"scan",
         {{"sizes", 1}},
         "invalid args `root` for command `scan`: command scan missing required key root"},
        {"audit",
         {{"refresh", nullptr}},
         "invalid args `refresh` for command `audit`: invalid type: null, expected a boolean"},
        {"pin",
         {{"project", "/p"}, {"specs", "node@20"}},
         "invalid args `specs` for command `pin`: invalid type: string, expected an array of "
         "strings"},
        {"pin",
         {{"project", "/p"}, {"specs", {"node@20", 20}}},
         "invalid args `specs` for command `pin`: invalid type: number, expected a string"},
        {"unpin",
         {{"project", 7}, {"runtimes", nlohmann::json::array()}},
         "invalid args `project` for command `unpin`: invalid type: number, expected a string"},
        {"uninstall",
         {{"runtime", "node"}},
         "invalid args `version` for command `uninstall`: command uninstall missing required key "
         "version"},
        {"setup_now",
         {{"write_rc", true}},
         "invalid args `writeRc` for command `setup_now`: command setup_now missing required key "
         "writeRc"},
        {"remote_versions", nlohmann::json::array(),
         "invalid args `runtime` for command `remote_versions`: command remote_versions missing "
         "required key runtime"},
        {"log_error",
         {{"message", "boom"}, {"source", 5}},
         "invalid args `source` for command `log_error`: invalid type: number, expected a string "
         "or null"},
        {"reveal",
         {{"path", false}},
         "invalid args `path` for command `reveal`: invalid type: boolean, expected a string"},
        {"log_error", {{"message", "boom"}, {"source", nullptr}}, "null"},
        {"log_error", {{"message", "boom"}}, "null"},
    };
    // The remote_versions row passes an array. Since the args are not an object, every key reads
    // as missing, so the first key required is reported.
    for (const auto& c : cases) {
        const CommandAnswer answer = invoke(c.name, c.args);
        EXPECT_EQ(answer.text, c.answer) << c.name << " " << c.args.dump();
        // ok() must hold exactly for the rows whose answer is the JSON null. Every other row's
        // text is an error message.
        EXPECT_EQ(answer.ok(), c.answer == "null") << c.name;
    }
    // All fourteen rows have run, including the two log_error calls that succeed, and the home
    // folder still does not exist.
    EXPECT_FALSE(std::filesystem::exists(home()));
}

TEST_F(CommandFrame, InlineCommandsAnswerBeforeDispatchReturns) {
    // Walks the table rather than a fixed list, so any command later moved to on_caller is covered
    // too.
    for (const CommandEntry& entry : command_table()) {
        if (entry.runs != CommandRuns::on_caller) continue;
        std::thread::id answered_on;
        // log_error needs a message and reveal needs an existing absolute path. The other inline
        // commands take an empty object.
        const nlohmann::json args = entry.name == "log_error" ? nlohmann::json{{"message", "m"}}
                                    : entry.name == "reveal"
                                        ? nlohmann::json{{"path", m_root.path().string()}}
                                        : nlohmann::json::object();
        ASSERT_TRUE(m_dispatcher.dispatch(
            entry.name, args, [&](CommandAnswer) { answered_on = std::this_thread::get_id(); }));
        // answered_on was set on this thread before dispatch returned; otherwise it would still
        // hold the default id.
        EXPECT_EQ(answered_on, std::this_thread::get_id()) << entry.name;
    }
}

TEST_F(CommandFrame, WorkerCommandsAnswerFromAnotherThread) {
    // A promise is used because the reply arrives on a worker. get() blocks until the worker has
    // set it.
    std::promise<std::thread::id> answered_on;
    ASSERT_TRUE(m_dispatcher.dispatch("ignored_projects", nlohmann::json::object(),
                                      [&](CommandAnswer answer) {
                                          // The fixture's home has no ignored projects, so the
                                          // answer is an empty array.
                                          EXPECT_EQ(answer.text, "[]");
                                          answered_on.set_value(std::this_thread::get_id());
                                      }));
    EXPECT_NE(answered_on.get_future().get(), std::this_thread::get_id());
}

TEST_F(CommandFrame, WithoutAHomeEveryBodyFailsWithTheContextError) {
    // With HOME unset, each of these bodies fails at the home lookup with the same context error.
    m_env.set("HOME", std::nullopt);
    for (const char* name : {"rehash", "dashboard", "ignored_projects", "setup_status"})
        EXPECT_EQ(error_of(name), "could not determine the home directory (is $HOME set?)") << name;
}

// A body that ends abnormally is answered once with the failure, and the app goes on.
TEST_F(CommandFrame, AThrowingBodyIsAnsweredOnceAndLaterCommandsRun) {
    // The factory throws when check_update asks the host for an updater, so the exception leaves
    // the body and reaches run_command.
    m_host.set_updater_factory([]() -> Result<Updater> { throw std::runtime_error("boom"); });
    // Counts every call of the reply. Only the first call sets the promise, so a duplicate answer
    // shows up as a count of 2 rather than as a second set_value.
    std::atomic<int> answers{0};
    std::promise<CommandAnswer> first;
    ASSERT_TRUE(
        m_dispatcher.dispatch("check_update", nlohmann::json::object(), [&](CommandAnswer answer) {
            if (answers++ == 0) first.set_value(std::move(answer));
        }));
    const CommandAnswer answer = first.get_future().get();
    EXPECT_EQ(answer, CommandAnswer::error("the task could not be run: boom"));
    // A later command on the same dispatcher still answers normally. Waiting for it also gives a
    // stray second answer time to arrive before the count is checked.
    EXPECT_EQ(value_of("ignored_projects"), nlohmann::ordered_json::array());
    EXPECT_EQ(answers.load(), 1);
}

TEST_F(CommandFrame, TwoRehashesTogetherBothAnswer) {
    // Two rehashes are dispatched back to back onto workers. Each must answer with its own value
    // of 1.
    std::promise<CommandAnswer> a;
    std::promise<CommandAnswer> b;
    ASSERT_TRUE(m_dispatcher.dispatch("rehash", nlohmann::json::object(),
                                      [&](CommandAnswer answer) { a.set_value(answer); }));
    ASSERT_TRUE(m_dispatcher.dispatch("rehash", nlohmann::json::object(),
                                      [&](CommandAnswer answer) { b.set_value(answer); }));
    EXPECT_EQ(a.get_future().get(), CommandAnswer::value("1"));
    EXPECT_EQ(b.get_future().get(), CommandAnswer::value("1"));
}

// An install or uninstall the app ended while it ran left its folder hidden in the runtimes
// folder; the next run of the app removes it, leaving a folder still in use alone. (Its own home,
// so that no other dispatcher sweeps it at the same time.)
TEST(CommandDispatcher, TheNextRunSweepsWhatAnEndedRunLeftHidden) {
    // ZAVLIN_HOME points at this test's own folder, so the constructor's sweep looks only here.
    const zavlin::test_support::TempDir root{"zavlin-next-run"};
    ScopedEnvironment env;
    env.set("ZAVLIN_HOME", root.path().string());
    const std::filesystem::path runtimes = root.path() / "runtimes";
    // A dot-named folder with a runtime tree inside stands in for the staging folder of an install
    // that ended mid-way.
    const std::filesystem::path left = runtimes / ".node-22.1.0-AbCdEf";
    std::filesystem::create_directories(left / "root" / "bin");
    zavlin::test_support::write_text(left / "root" / "bin" / "node", "#!/bin/sh\n");
    // A staging folder created through StagingFolder::create and still owned by in_use. The sweep
    // must leave it in place.
    auto in_use = StagingFolder::create(runtimes, RuntimeKind::node, "22.2.0");
    ASSERT_TRUE(in_use) << in_use.error().message();

    RecordingHost host{"0.1.0"};
    { CommandDispatcher next_run(host); }  // its workers finish before it is gone

    // The braces have already destroyed next_run, which waited for its queued sweep, so these
    // checks see the sweep's result.
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::is_directory(in_use->path()));
}

// Commands do not wait for each other: four tasks that each wait for all four to have started
// can only finish when they run at the same time.
TEST(WorkerPool, RunsTasksSideBySideAndDrainsOnDestruction) {
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    {
        // Eight workers are more than the four tasks, so all four can run at once. With fewer than
        // four workers, they would spin forever waiting for each other.
        WorkerPool pool(8);
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(pool.submit([&] {
                ++started;
                while (started.load() < 4) std::this_thread::yield();
                ++finished;
            }));
        }
        // An exception escaping a task must not stop the pool, so the task queued after it still
        // runs.
        ASSERT_TRUE(pool.submit([] { throw std::runtime_error("escapes"); }));
        ASSERT_TRUE(pool.submit([&] { ++finished; }));
    }
    // The four waiting tasks plus the last one make 5. The throwing task adds nothing, and leaving
    // the scope drained every task before the count is read.
    EXPECT_EQ(finished.load(), 5);
}

}  // namespace
}  // namespace zavlin::gui
