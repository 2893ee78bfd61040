/*
 * Table-driven unit tests of `parse_cli` that check the parser alone, without dispatching or
 * printing. Each case builds its argument list through `command_line`, and `show` labels failures
 * with that list. The first test holds accepted lines against the exact `Subcommand` record they
 * must produce. The second holds rejected lines against the exact `ArgError` message. The third
 * checks which lines become a `ShowHelp` (with its command index and reason) or a `ShowVersion`
 * instead of a command.
 */
#include "main/run_cli.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

namespace zavlin {
namespace {

// Puts "zavlin" first because `parse_cli` takes the process arguments with the program name in
// front; {"ls"} becomes {"zavlin", "ls"}.
std::vector<std::string> command_line(std::initializer_list<const char*> words) {
    std::vector<std::string> args = {"zavlin"};
    for (const char* word : words) args.emplace_back(word);
    return args;
}

// Joins the arguments, each followed by a space, only to label failures: {"zavlin", "ls"} gives
// "zavlin ls ".
std::string show(const std::vector<std::string>& args) {
    std::string out;
    for (const auto& arg : args) out += arg + " ";
    return out;
}

// Defaults show in the expected records: `ls-remote node` gets a limit of 20 when `--limit` is
// absent, and an empty `--line=` is kept as "" rather than rejected.
TEST(ParseCli, AcceptedCommandLinesGiveTheirRecords) {
    struct Case {
        std::vector<std::string> args;
        Subcommand expected;
    };
    using P = std::filesystem::path;
    // Some cases pin the edges of option handling. After `--` a dash-led word like "-odd" is a
    // spec. A repeated `--exclude` collects every value in order. Bytes that aren't UTF-8 pass
    // through in paths and `__exec` arguments. For `__exec`, every word after the executable is
    // handed on untouched, even "-v" and "--help"; only the first "--" is consumed, so "-- -- -h"
    // yields "--", "-h".
    const Case cases[] = {
        {command_line({"install", "node@20"}), Install{"node@20", false}},
        {command_line({"install", "--json", "node@lts"}), Install{"node@lts", true}},
        {command_line({"uninstall", "node@18.20.4"}), Uninstall{"node@18.20.4"}},
        {command_line({"ls"}), Ls{}},
        {command_line({"ls", "--unused", "--json"}), Ls{false, true, true}},
        {command_line({"ls-remote", "node"}),
         LsRemote{"node", false, std::nullopt, false, 20, false}},
        {command_line({"ls-remote", "--all", "node"}),
         LsRemote{"node", false, std::nullopt, true, 20, false}},
        {command_line({"ls-remote", "node", "--line", "18", "--limit=5", "--lts", "--json"}),
         LsRemote{"node", true, "18", false, 5, true}},
        {command_line({"ls-remote", "node", "--line="}),
         LsRemote{"node", false, "", false, 20, false}},
        {command_line({"use", "node@20.18.0"}), Use{"node@20.18.0"}},
        {command_line({"pin", "node@20", "bun@1", "--dir", "/tmp/p"}),
         Pin{{"node@20", "bun@1"}, P("/tmp/p")}},
        {command_line({"pin", "--", "-odd"}), Pin{{"-odd"}, std::nullopt}},
        {command_line({"unpin"}), Unpin{}},
        {command_line({"unpin", "node", "--dir=/x"}), Unpin{{"node"}, P("/x")}},
        {command_line({"which", "node", "--dir", "-"}), Which{"node", P("-")}},
        {command_line({"current", "--all"}), Current{std::nullopt, true, false}},
        {command_line(
             {"setup", "--shell", "fish", "--no-rc", "--no-runtime", "--dry-run", "--json"}),
         zavlin::Setup{"fish", true, true, true, true}},
        {command_line({"uninstall-shell", "--shell=zsh"}), UninstallShell{"zsh"}},
        {command_line({"scan"}), Scan{}},
        {command_line({"scan", "--format", "csv"}),
         [] {
             // A default `Scan` with only its format changed, so the case checks that `--format
             // csv` touches no other field.
             Scan scan;
             scan.format = OutputFormat::csv;
             return scan;
         }()},
        {command_line({"scan", "--json"}),
         [] {
             // Likewise only `json` differs from a default `Scan`; `--json` doesn't move the
             // format off table.
             Scan scan;
             scan.json = true;
             return scan;
         }()},
        {command_line({"scan", "a", "b\xff", "--exclude", "x", "--exclude=y", "--max-depth", "3",
                       "--hidden", "--sizes"}),
         Scan{{P("a"), P("b\xff")}, OutputFormat::table, false, true, true, 3, {P("x"), P("y")}}},
        {command_line({"ignore"}), Ignore{}},
        {command_line({"ignore", "--list", "--json"}), Ignore{{}, true, true, false}},
        {command_line({"ignore", "--clear", "p"}), Ignore{{P("p")}, false, false, true}},
        {command_line({"unignore", "a", "b"}), Unignore{{P("a"), P("b")}}},
        {command_line({"audit"}), Audit{}},
        {command_line({"audit", "--fail-on", "eol", "--refresh", "--all"}),
         Audit{FailOn::eol, false, true, true}},
        {command_line({"audit", "--fail-on=critical", "--json"}),
         Audit{FailOn::critical, true, false, false}},
        {command_line({"rehash"}), Rehash{}},
        {command_line({"doctor", "--json"}), Doctor{true}},
        {command_line({"status"}), Status{false}},
        {command_line({"projects", "--json"}), Projects{true}},
        {command_line({"dashboard"}), Dashboard{}},
        {command_line({"commands"}), Commands{false}},
        {command_line({"__exec", "node"}), Exec{"node", {}}},
        {command_line({"__exec", "node", "--", "--version"}), Exec{"node", {"--version"}}},
        {command_line({"__exec", "node", "-v"}), Exec{"node", {"-v"}}},
        {command_line({"__exec", "node", "--help"}), Exec{"node", {"--help"}}},
        {command_line({"__exec", "node", "--", "--", "-h", "x"}), Exec{"node", {"--", "-h", "x"}}},
        {command_line({"__exec", "npx", "--", "\xff\xfe", ""}), Exec{"npx", {"\xff\xfe", ""}}},
    };
    // Every case must parse to `Cli`; a `ShowHelp` or `ShowVersion` also fails the assertion
    // below.
    for (const auto& c : cases) {
        const CliParse parsed = parse_cli(c.args);
        const auto* cli = std::get_if<Cli>(&parsed);
        // Reports the parser's own message before the assertion stops the test, so a rejected line
        // shows why it was refused.
        if (const auto* error = std::get_if<ArgError>(&parsed))
            ADD_FAILURE() << show(c.args) << error->message;
        ASSERT_NE(cli, nullptr) << show(c.args);
        // The whole variants are compared, so both the chosen alternative and each of its fields
        // must match.
        EXPECT_TRUE(cli->command == c.expected) << show(c.args);
    }
}

// Messages are compared whole. In a conflict, the flag given first is named first, so `--all
// --unused` and `--unused --all` give mirrored messages. Enumerated values are case-sensitive and
// aren't trimmed ("HIGH" and "eol " both fail). A number one past the top of the stated range
// fails like a word. "-1" reads as a missing value, not a bad number. `-V` and `--version` are
// refused after a command. Bytes that aren't UTF-8 are refused in a spec or shell name but
// accepted in paths.
TEST(ParseCli, RejectedCommandLinesNameTheProblem) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // A `--` before any command is itself an unexpected argument, unlike `--` inside `pin` or
    // `__exec`.
    const Case cases[] = {
        {command_line({"help"}), "the subcommand 'help' wasn't recognized"},
        {command_line({"\xff"}), "the subcommand '\xEF\xBF\xBD' wasn't recognized"},
        {command_line({"--json"}), "unexpected argument '--json' found"},
        {command_line({"--", "ls"}), "unexpected argument '--' found"},
        {command_line({"install"}), "the following required argument was not provided: <SPEC>"},
        {command_line({"pin"}), "the following required argument was not provided: <SPECS>..."},
        {command_line({"pin", "--dir", "x"}),
         "the following required argument was not provided: <SPECS>..."},
        {command_line({"unignore"}),
         "the following required argument was not provided: <PATHS>..."},
        {command_line({"ls-remote"}),
         "the following required argument was not provided: <RUNTIME>"},
        {command_line({"which"}), "the following required argument was not provided: <EXECUTABLE>"},
        {command_line({"__exec"}),
         "the following required argument was not provided: <EXECUTABLE>"},
        {command_line({"ls", "--all", "--unused"}),
         "the argument '--all' cannot be used with '--unused'"},
        {command_line({"ls", "--unused", "--all"}),
         "the argument '--unused' cannot be used with '--all'"},
        {command_line({"ls-remote", "--all", "--limit", "5", "node"}),
         "the argument '--all' cannot be used with '--limit <LIMIT>'"},
        {command_line({"scan", "--json", "--format", "csv"}),
         "the argument '--json' cannot be used with '--format <FORMAT>'"},
        {command_line({"ignore", "--clear", "--list"}),
         "the argument '--clear' cannot be used with '--list'"},
        {command_line({"scan", "--format", "CSV"}),
         "invalid value 'CSV' for '--format <FORMAT>'\n  [possible values: table, json, csv]"},
        {command_line({"audit", "--fail-on", "HIGH"}),
         "invalid value 'HIGH' for '--fail-on <FAIL_ON>'\n"
         "  [possible values: critical, high, medium, low, eol, never]"},
        {command_line({"audit", "--fail-on", "eol "}),
         "invalid value 'eol ' for '--fail-on <FAIL_ON>'\n"
         "  [possible values: critical, high, medium, low, eol, never]"},
        {command_line({"ls-remote", "node", "--limit", "ten"}),
         "invalid value 'ten' for '--limit <LIMIT>': expected a whole number from 0 to "
         "18446744073709551615"},
        {command_line({"ls-remote", "node", "--limit=18446744073709551616"}),
         "invalid value '18446744073709551616' for '--limit <LIMIT>': expected a whole number from "
         "0 to "
         "18446744073709551615"},
        {command_line({"ls-remote", "node", "--limit="}),
         "invalid value '' for '--limit <LIMIT>': expected a whole number from 0 to "
         "18446744073709551615"},
        {command_line({"ls-remote", "node", "--limit", "-1"}),
         "a value is required for '--limit <LIMIT>' but none was supplied"},
        {command_line({"ls-remote", "node", "--line"}),
         "a value is required for '--line <LINE>' but none was supplied"},
        {command_line({"scan", "--max-depth", "+3"}),
         "invalid value '+3' for '--max-depth <MAX_DEPTH>': expected a whole number from 0 to "
         "18446744073709551615"},
        {command_line({"ls", "--json", "--json"}),
         "the argument '--json' cannot be used multiple times"},
        {command_line({"ls-remote", "node", "--line", "1", "--line=2"}),
         "the argument '--line <LINE>' cannot be used multiple times"},
        {command_line({"ls", "--json=yes"}),
         "unexpected value 'yes' for '--json' found; no more were expected"},
        {command_line({"install", "node@20", "extra"}), "unexpected argument 'extra' found"},
        {command_line({"install", "-x", "node@20"}), "unexpected argument '-x' found"},
        {command_line({"ls", "-V"}), "unexpected argument '-V' found"},
        {command_line({"ls", "--version"}), "unexpected argument '--version' found"},
        {command_line({"scan", "--exclude"}),
         "a value is required for '--exclude <DIR>' but none was supplied"},
        {command_line({"install", "node@\xff"}),
         "invalid value 'node@\xEF\xBF\xBD' for '<SPEC>': invalid UTF-8 was detected"},
        {command_line({"setup", "--shell", "\xff"}),
         "invalid value '\xEF\xBF\xBD' for '--shell <SHELL>': invalid UTF-8 was detected"},
        {command_line({"__exec", "-v"}), "unexpected argument '-v' found"},
    };
    // Each line must come back as an `ArgError`; a line that parses instead stops the test here
    // with its arguments shown.
    for (const auto& c : cases) {
        const CliParse parsed = parse_cli(c.args);
        const auto* error = std::get_if<ArgError>(&parsed);
        ASSERT_NE(error, nullptr) << show(c.args);
        EXPECT_EQ(error->message, c.message) << show(c.args);
    }
}

// An empty line gives help with reason `no_arguments`, which `run_cli` prints on standard error
// with status 2, while `asked` goes to standard output with status 0. `--help` before a command
// gives program help even if a command follows. A help flag after a command gives that command's
// help and wins over a conflict on the same line (`ls --all --unused --help`). `__exec --help` is
// help for `__exec` itself, while `__exec node --help` passes the flag on.
TEST(ParseCli, HelpAndVersionRequests) {
    // The position of a command in `cli_program().commands`, which is the index
    // `ShowHelp::command` carries; `std::nullopt` when no command has that name.
    const auto index_of = [](std::string_view name) -> std::optional<std::size_t> {
        const auto& commands = cli_program().commands;
        for (std::size_t i = 0; i < commands.size(); ++i) {
            if (commands[i].name == name) return i;
        }
        return std::nullopt;
    };
    struct Case {
        std::vector<std::string> args;
        std::optional<std::size_t> command;
        HelpReason reason;
    };
    const Case cases[] = {
        {command_line({}), std::nullopt, HelpReason::no_arguments},
        {command_line({"-h"}), std::nullopt, HelpReason::asked},
        {command_line({"--help", "install"}), std::nullopt, HelpReason::asked},
        {command_line({"install", "-h"}), index_of("install"), HelpReason::asked},
        {command_line({"ls", "--all", "--unused", "--help"}), index_of("ls"), HelpReason::asked},
        {command_line({"__exec", "--help"}), index_of("__exec"), HelpReason::asked},
    };
    // Both the command index and the reason must match, so program help asked for with `-h` is
    // told apart from help shown for an empty line.
    for (const auto& c : cases) {
        const CliParse parsed = parse_cli(c.args);
        const auto* help = std::get_if<ShowHelp>(&parsed);
        ASSERT_NE(help, nullptr) << show(c.args);
        EXPECT_EQ(help->command, c.command) << show(c.args);
        EXPECT_EQ(help->reason, c.reason) << show(c.args);
    }
    // Only at the top level do `-V` and `--version` become `ShowVersion`; after a command the
    // rejected cases above show them refused as unexpected arguments.
    for (const char* flag : {"-V", "--version"}) {
        EXPECT_TRUE(std::holds_alternative<ShowVersion>(parse_cli(command_line({flag})))) << flag;
    }
}

}  // namespace
}  // namespace zavlin
