// End-to-end runs of the built `zavlin` program as a child process: its streams and statuses,
// files others control, and locks others hold.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string_view>
#include <thread>

#include "cmd/setup/commands.hpp"
#include "model/config.hpp"
#include "model/home.hpp"
#include "model/registry.hpp"
#include "testing/child_process.hpp"
#include "testing/fixture_server.hpp"
#include "testing/git_repo.hpp"
#include "testing/release_fixtures.hpp"
#include "testing/terminal.hpp"
#include "testing/test_home.hpp"

namespace zavlin {
namespace {

// Whether the child sees HOME and ZAVLIN_HOME.
enum class HomeVars { inherited, removed };

namespace fs = std::filesystem;
using test_support::ChildRun;
using test_support::OutputTo;
using test_support::read_text;
using test_support::write_text;
using ::testing::HasSubstr;

// Runs the program with `words` after its name in this process's environment; standard error
// always goes to a file. The child starts with SIGPIPE ignored (an ignored signal stays ignored
// across exec), so only the program's own reset can make a closed pipe end it.
ChildRun run_zavlin(const std::vector<std::string>& words, OutputTo stdout_to = OutputTo::file,
                    HomeVars home_vars = HomeVars::inherited) {
    test_support::ChildSpec spec;
    spec.exe = ZAVLIN_CLI_PATH;
    spec.args = words;
    spec.env = test_support::inherited_environment([&](std::string_view name) {
        return home_vars == HomeVars::removed && (name == "HOME" || name == "ZAVLIN_HOME");
    });
    spec.ignore_sigpipe = true;
    spec.out = stdout_to;
    return test_support::run_child(spec);
}

TEST(ZavlinProgram, ExitStatusesAndStreams) {
    struct Case {
        std::vector<std::string> words;
        int exit_status;
        std::optional<std::string> out;  // exact, when given
        std::string err_prefix;
    };
    const Case cases[] = {
        {{}, 2, "", "Manage Node, Bun, Deno and package managers"},
        {{"-V"}, 0, "zavlin 0.1.0\n", ""},
        {{"--version"}, 0, "zavlin 0.1.0\n", ""},
        {{"help"},
         2,
         "",
         "error: the subcommand 'help' wasn't recognized\n\nUsage: zavlin <COMMAND>\n"},
        {{"ls", "--all", "--unused"},
         2,
         "",
         "error: the argument '--all' cannot be used with '--unused'\n"},
        {{"scan", "--format", "CSV"},
         2,
         "",
         "error: invalid value 'CSV' for '--format <FORMAT>'\n"},
        {{"--help"}, 0, std::nullopt, ""},
        {{"install", "-h"}, 0, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const std::string name = c.words.empty() ? "(none)" : c.words.front();
        const ChildRun run = run_zavlin(c.words);
        EXPECT_EQ(run.status, c.exit_status) << name;
        if (c.out) {
            EXPECT_EQ(run.out, *c.out) << name;
        }
        EXPECT_EQ(run.err.substr(0, c.err_prefix.size()), c.err_prefix) << name << ": " << run.err;
        if (c.err_prefix.empty()) {
            EXPECT_EQ(run.err, "") << name;
        }
    }
}

TEST(ZavlinProgram, HelpGoesWhereItWasAskedFor) {
    const ChildRun none = run_zavlin({});
    EXPECT_NE(none.err.find("Usage: zavlin <COMMAND>\n"), std::string::npos);
    const ChildRun asked = run_zavlin({"--help"});
    EXPECT_EQ(asked.out, none.err);
    EXPECT_EQ(asked.out.find("__exec"), std::string::npos);
    EXPECT_EQ(run_zavlin({"install", "--help"}).out.rfind("Install a runtime", 0), 0u);
}

TEST(ZavlinProgram, ErrorWordIsRedWhenStdoutIsATerminal) {
    test_support::PseudoTerminal probe;
    if (!probe.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    const ChildRun run = run_zavlin({"ls"}, OutputTo::terminal, HomeVars::removed);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "\x1b[1;31merror:\x1b[0m could not determine the home directory (is $HOME set?)\n");
}

TEST(ZavlinProgram, CommandsNeedsNoHome) {
    std::string text;
    std::string json;
    {
        test_support::PlainStdout plain;
        text = render_commands_text();
        json = render_commands_json();
    }
    const struct {
        std::vector<std::string> words;
        const std::string& out;
    } cases[] = {{{"commands"}, text}, {{"commands", "--json"}, json}};
    for (const auto& c : cases) {
        const ChildRun run = run_zavlin(c.words, OutputTo::file, HomeVars::removed);
        EXPECT_EQ(run.status, 0) << c.words.size();
        EXPECT_EQ(run.out, c.out) << c.words.size();
        EXPECT_EQ(run.err, "") << c.words.size();
    }
    EXPECT_EQ(text.rfind("Runtimes\n", 0), 0u);
    EXPECT_EQ(json.rfind("[\n", 0), 0u);
}

TEST(ZavlinProgram, ClosedPipeEndsItQuietly) {
    const ChildRun run = run_zavlin({"--help"}, OutputTo::closed_pipe);
    EXPECT_EQ(run.signal, SIGPIPE);
    EXPECT_EQ(run.err, "");
}

// Files that others control, hostile in every way a file can be (a link to an endless device or
// to standard input, a named pipe, a folder, a file over its size limit), through the built
// programs: every command ends, with a message naming the file, and the runtime the folder
// declares still runs wherever it can.

// A way to make a file hostile, and what the one reader says about it ("" when it is silently
// absent, as a folder is).
struct Hostility {
    std::string name;
    std::function<void(const fs::path&)> place;
    std::string refusal;
};

std::vector<Hostility> hostilities(std::size_t limit, const std::string& limit_text) {
    const std::string device = "not a regular file (a character device)";
    return {
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         device},
        {"link to /dev/stdin", [](const fs::path& p) { fs::create_symlink("/dev/stdin", p); },
         device},
        {"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "not a regular file (a named pipe)"},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, ""},
        // Sparse: its size alone refuses it, nothing is read.
        {"over the limit",
         [limit](const fs::path& p) {
             write_text(p, "");
             fs::resize_file(p, limit + 1);
         },
         "larger than " + limit_text},
    };
}

class HostileFiles : public ::testing::Test {
protected:
    HostileFiles() {
        m_zv.install("node", "18.20.4", {"node"});
        m_zv.install("node", "20.18.0", {"node"});
        m_zv.set_defaults({{"node", "18"}});
        m_zv.install_launcher({"node"});
        write_text(m_zv.user() / "dev/.nvmrc", "20\n");
        m_app = m_zv.folder("dev/app");
        m_node20 = m_zv.executable("node", "20.18.0", "node");
    }

    // zavlin with git kept to its private settings; each run ends well within the time-out.
    test_support::ChildRun zv(const std::vector<std::string>& words) const {
        std::map<std::string, std::string> git;
        for (const auto& setting : test_support::private_git_env())
            git[setting.name] = setting.value;
        auto spec = m_zv.zavlin_spec(words, m_zv.user());
        for (const auto& [key, value] : git) spec.env[key] = value;
        spec.timeout = std::chrono::seconds(30);
        return test_support::run_child(spec);
    }

    test_support::TestHome m_zv;
    fs::path m_app, m_node20;
};

TEST_F(HostileFiles, VersionFilesAreSkippedAndNamed) {
    struct File {
        std::string name;
        std::size_t limit;
        std::string limit_text;
    };
    const File files[] = {
        {".nvmrc", 64 * 1024, "64 KiB"},
        {".zavlinrc", 64 * 1024, "64 KiB"},
        {"package.json", 8 * 1024 * 1024, "8 MiB"},
    };
    for (const File& file : files) {
        for (const Hostility& h : hostilities(file.limit, file.limit_text)) {
            SCOPED_TRACE(file.name + " as " + h.name);
            const fs::path hostile = m_app / file.name;
            for (const auto& entry : fs::directory_iterator(m_app)) fs::remove_all(entry.path());
            fs::remove(shim_db_path(m_zv.home()));
            h.place(hostile);

            // current: the outer .nvmrc decides, and the skipped file is named.
            auto run = zv({"current", "--dir", m_app.native()});
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_THAT(run.out, HasSubstr("20.18.0"));
            if (h.refusal.empty()) {
                EXPECT_EQ(run.err, "");
            } else {
                EXPECT_THAT(run.err, HasSubstr("warning: " + hostile.native() +
                                               "\n  skipped: " + h.refusal + "\n"));
            }
            EXPECT_FALSE(run.timed_out);

            // which: the same answer.
            run = zv({"which", "node", "--dir", m_app.native()});
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, m_node20.native() + "\n");

            // scan and rehash: the project is registered, the cache written.
            run = zv({"scan", m_app.native()});
            EXPECT_EQ(run.status, 0) << run.err;
            const auto registry = load_registry(m_zv.home());
            ASSERT_TRUE(registry) << registry.error().message();
            ASSERT_EQ(registry->projects.size(), 1u);
            EXPECT_EQ(registry->projects[0].path, m_app);
            run = zv({"rehash"});
            EXPECT_EQ(run.status, 0) << run.err;

            // The launcher: the declared version runs, from the cache or through the tool.
            run = m_zv.launch("node", {}, m_app);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.fields().at(1), m_node20.native()) << run.err;
            EXPECT_FALSE(run.timed_out);
        }
    }
}

TEST_F(HostileFiles, TheHomesFilesAreErrorsNamingThem) {
    const fs::path config = config_path(m_zv.home());
    const fs::path registry = registry_path(m_zv.home());
    for (const Hostility& h : hostilities(64 * 1024 * 1024, "64 MiB")) {
        SCOPED_TRACE(h.name);
        const std::string refusal = h.refusal.empty() ? "Is a directory" : h.refusal;
        // The error line, and the reader's words again as its cause.
        const auto error_for = [&](const fs::path& file) {
            return "error: io error at " + file.native() + ": " + refusal +
                   "\n  caused by: " + refusal + "\n";
        };

        // config.json: every command that opens the context says so, the launcher's hand-over
        // included.
        const std::string good_config = test_support::read_text(config);
        fs::remove(config);
        h.place(config);
        auto run = zv({"current"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, error_for(config));
        run = m_zv.launch("node", {}, m_app);
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.err, HasSubstr(error_for(config)));
        fs::remove_all(config);
        write_text(config, good_config);

        // projects.json: the scan and the rehash stop before writing anything.
        fs::remove_all(registry);
        h.place(registry);
        for (const auto& words : {std::vector<std::string>{"scan", m_app.native()},
                                  std::vector<std::string>{"rehash"}}) {
            run = zv(words);
            EXPECT_EQ(run.status, 1) << words[0];
            EXPECT_THAT(run.err, HasSubstr(error_for(registry))) << words[0];
        }
        fs::remove_all(registry);

        // shim.db and shim.stale: an unusable cache, so the launcher hands over, and the
        // declared version runs; the doctor names the file.
        const fs::path db = shim_db_path(m_zv.home());
        fs::remove_all(db);
        h.place(db);
        run = zv({"doctor"});
        EXPECT_THAT(run.out + run.err, HasSubstr("io error at " + db.native() + ": " + refusal));
        const fs::path stale = m_zv.home() / "shim.stale";
        fs::remove_all(stale);
        h.place(stale);
        run = m_zv.launch("node", {}, m_app);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.fields().at(1), m_node20.native()) << run.err;
        EXPECT_THAT(run.err, HasSubstr("zavlin: no usable shim.db, taking the slow path"));
        EXPECT_FALSE(run.timed_out);
        fs::remove_all(db);
        fs::remove_all(stale);
    }
}

// Files the home's machinery creates or truncates are never written through a link in their
// place, which may lead to anyone's file: the launcher goes on without its marker, and a command
// names a lock file that is a symbolic link and stops. (A lock file is never written, so a hard
// link in its place does no harm.)
TEST_F(HostileFiles, LinksInTheHomeAreNeverWrittenThrough) {
    const fs::path victim = m_zv.root() / "victim";
    const fs::path gone = m_zv.root() / "gone";
    const fs::path stale = m_zv.home() / "shim.stale";
    const fs::path lock = registry_lock_path(m_zv.home());
    const struct {
        std::string name;
        std::function<void(const fs::path&)> place;
        bool symbolic;
    } links[] = {
        {"symbolic link", [&](const fs::path& p) { fs::create_symlink(victim, p); }, true},
        {"dangling symbolic link", [&](const fs::path& p) { fs::create_symlink(gone, p); }, true},
        {"hard link", [&](const fs::path& p) { fs::create_hard_link(victim, p); }, false},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        write_text(victim, "someone else's");

        // The marker: without a cache the declared version runs through the tool.
        fs::remove(shim_db_path(m_zv.home()));
        link.place(stale);
        const auto run = m_zv.launch("node", {}, m_app);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.fields().at(1), m_node20.native()) << run.err;
        fs::remove(stale);

        if (link.symbolic) {
            fs::remove(lock);
            link.place(lock);
            const auto rehash = zv({"rehash"});
            EXPECT_EQ(rehash.status, 1);
            EXPECT_THAT(rehash.err, HasSubstr("error: io error at " + lock.native() +
                                              ": Too many levels of symbolic links"));
            fs::remove(lock);
        }

        EXPECT_EQ(test_support::read_text(victim), "someone else's");
        EXPECT_FALSE(fs::exists(gone));
        fs::remove(victim);
    }
}

// While another process holds one of the home's locks, through the built programs: nothing on the
// road of a `node` call waits for it, and every writer says once that it waits, goes on when the
// holder lets go, and stops at a signal having changed nothing. The holder is a real process that
// never lets go by itself; every call has the child runner's generous time-out, no time is
// asserted.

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
        test_support::ChildSpec spec;
        spec.exe = "/bin/sh";
        spec.args = {"-c", "exec 9>>\"$0\" && flock 9 && : >\"$1\" && exec sleep 3600",
                     lock_file.native(), ready.native()};
        spec.env = {{"PATH", "/usr/bin:/bin"}};
        spec.started = [this](pid_t pid) { m_pid = pid; };
        m_run = std::async(std::launch::async, [spec] { return test_support::run_child(spec); });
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
    std::future<test_support::ChildRun> m_run;
};

// A zavlin command running in the background, whose standard error can be read meanwhile.
class Running {
public:
    explicit Running(test_support::ChildSpec spec) {
        spec.started = [this](pid_t pid) { m_pid = pid; };
        m_run = std::async(std::launch::async, [spec] { return test_support::run_child(spec); });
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
    test_support::ChildRun finish() { return m_run.get(); }

private:
    std::atomic<pid_t> m_pid{0};
    std::future<test_support::ChildRun> m_run;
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
    test_support::ReleaseFixtures m_releases{m_server};
    test_support::TestHome m_zv;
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
        const test_support::ChildRun run = command.finish();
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
    const test_support::ChildRun run = pin.finish();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_text(m_app / ".zavlinrc"), "node 20.18.0\n");
}

}  // namespace
}  // namespace zavlin
