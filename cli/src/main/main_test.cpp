// End-to-end runs of the built `zavlin` program as a child process.

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string_view>

#include "cmd/setup/commands.hpp"
#include "testing/child_process.hpp"
#include "testing/terminal.hpp"

namespace zavlin {
namespace {

// Whether the child sees HOME and ZAVLIN_HOME.
enum class HomeVars { inherited, removed };

using testing::ChildRun;
using testing::OutputTo;

// Runs the program with `words` after its name in this process's environment; standard error
// always goes to a file. The child starts with SIGPIPE ignored (an ignored signal stays ignored
// across exec), so only the program's own reset can make a closed pipe end it.
ChildRun run_zavlin(const std::vector<std::string>& words, OutputTo stdout_to = OutputTo::file,
                    HomeVars home_vars = HomeVars::inherited) {
    testing::ChildSpec spec;
    spec.exe = ZAVLIN_CLI_PATH;
    spec.args = words;
    spec.env = testing::inherited_environment([&](std::string_view name) {
        return home_vars == HomeVars::removed && (name == "HOME" || name == "ZAVLIN_HOME");
    });
    spec.ignore_sigpipe = true;
    spec.out = stdout_to;
    return testing::run_child(spec);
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
    testing::PseudoTerminal probe;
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
        testing::PlainStdout plain;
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

}  // namespace
}  // namespace zavlin
