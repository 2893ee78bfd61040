// End-to-end runs of the built `zavlin` program as a child process.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string_view>

#include "cmd/setup/commands.hpp"
#include "testing/temp_dir.hpp"
#include "testing/terminal.hpp"

extern char** environ;

namespace zavlin {
namespace {

namespace fs = std::filesystem;

enum class StdoutTo { file, terminal, closed_pipe };
// Whether the child sees HOME and ZAVLIN_HOME.
enum class HomeVars { inherited, removed };

struct ChildRun {
    int exit_status = -1;  // -1 when the child was killed by a signal
    int signal = 0;
    std::string out;
    std::string err;
};

using testing::TempDir;

// Runs the program with `words` after its name; standard error always goes to a file.
ChildRun run_zavlin(const std::vector<std::string>& words, StdoutTo stdout_to = StdoutTo::file,
                    HomeVars home_vars = HomeVars::inherited) {
    TempDir dir;
    const std::string out_path = (dir.path() / "out").string();
    const std::string err_path = (dir.path() / "err").string();
    std::vector<std::string> args = {ZAVLIN_CLI_PATH};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** var = environ; *var != nullptr; ++var) {
        const std::string_view text = *var;
        if (home_vars == HomeVars::removed &&
            (text.starts_with("HOME=") || text.starts_with("ZAVLIN_HOME="))) {
            continue;
        }
        envp.push_back(*var);
    }
    envp.push_back(nullptr);

    testing::PseudoTerminal terminal;
    int pipe_fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    switch (stdout_to) {
        case StdoutTo::file:
            posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
            break;
        case StdoutTo::terminal:
            posix_spawn_file_actions_adddup2(&actions, terminal.slave(), 1);
            break;
        case StdoutTo::closed_pipe:
            EXPECT_EQ(::pipe(pipe_fds), 0);
            ::close(pipe_fds[0]);
            posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
            break;
    }
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);

    // The child starts with SIGPIPE ignored (an ignored signal stays ignored across exec), so
    // only the program's own reset can make a closed pipe end it.
    struct sigaction ignore = {};
    struct sigaction saved = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &saved);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    ::sigaction(SIGPIPE, &saved, nullptr);
    posix_spawn_file_actions_destroy(&actions);
    if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);

    ChildRun run;
    EXPECT_EQ(spawned, 0) << ZAVLIN_CLI_PATH;
    if (spawned != 0) return run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.out = testing::read_text(out_path);
    run.err = testing::read_text(err_path);
    return run;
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
        EXPECT_EQ(run.exit_status, c.exit_status) << name;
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
    testing::PseudoTerminal probe;
    if (!probe.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    const ChildRun run = run_zavlin({"ls"}, StdoutTo::terminal, HomeVars::removed);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err,
              "\x1b[1;31merror:\x1b[0m could not determine the home directory (is $HOME set?)\n");
}

TEST(ZavlinProgram, CommandsNeedsNoHome) {
    std::string text;
    std::string json;
    {
        testing::PlainStdout plain;
        text = render_commands_text();
        json = render_commands_json();
    }
    const struct {
        std::vector<std::string> words;
        const std::string& out;
    } cases[] = {{{"commands"}, text}, {{"commands", "--json"}, json}};
    for (const auto& c : cases) {
        const ChildRun run = run_zavlin(c.words, StdoutTo::file, HomeVars::removed);
        EXPECT_EQ(run.exit_status, 0) << c.words.size();
        EXPECT_EQ(run.out, c.out) << c.words.size();
        EXPECT_EQ(run.err, "") << c.words.size();
    }
    EXPECT_EQ(text.rfind("Runtimes\n", 0), 0u);
    EXPECT_EQ(json.rfind("[\n", 0), 0u);
}

TEST(ZavlinProgram, ClosedPipeEndsItQuietly) {
    const ChildRun run = run_zavlin({"--help"}, StdoutTo::closed_pipe);
    EXPECT_EQ(run.signal, SIGPIPE);
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace zavlin
