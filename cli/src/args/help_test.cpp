/*
 * Checks the parser's rendered texts against the program's real command table: the full program
 * help and version line, single-command help with option defaults and enumerated values, usage
 * lines for several command shapes, and argument-error messages with and without a command. Most
 * checks compare whole strings, so any change to column alignment, wording or command order in the
 * table fails here. Others search the rendered text for one fragment, so they pin only that line's
 * layout.
 */
#include "args/help.hpp"

#include <gtest/gtest.h>

#include "main/command_table.hpp"
#include "testing/terminal.hpp"

namespace zavlin {
namespace {

// Finds a command by name in the table from cli_program() and returns a reference into that table,
// so callers can take its address or its index. An unknown name throws std::out_of_range carrying
// the name, which fails the calling test instead of yielding a dangling reference.
const CommandDef& command(std::string_view name) {
    for (const auto& def : cli_program().commands) {
        if (def.name == name) return def;
    }
    throw std::out_of_range(std::string(name));
}

// The expected text fixes which commands appear and in what order. "__exec" exists in the table
// (it is rendered below) but is absent here, so hidden commands are left out of the program help.
// Every name is padded to one column whose width follows from the longest shown name,
// "uninstall-shell".
TEST(Help, ProgramHelpListsTheShownCommandsInOrder) {
    const std::string expected =
        "Manage Node, Bun, Deno and package managers \u2014 and see which of them stopped getting "
        "security patches\n"
        "\n"
        "Usage: zavlin <COMMAND>\n"
        "\n"
        "Commands:\n"
        "  install          Install a runtime, e.g. `zv install node@20.18.0`, `zv install "
        "node@lts`\n"
        "  uninstall        Remove an installed runtime, e.g. `zv uninstall node@18.20.4`\n"
        "  ls               List installed runtimes\n"
        "  ls-remote        List versions available upstream\n"
        "  use              Set the global default version, e.g. `zv use node@20.18.0`\n"
        "  pin              Pin runtimes for this project by writing `.zavlinrc`\n"
        "  unpin            Remove a project's `.zavlinrc` pins\n"
        "  which            Print the path a shim would run for a command, e.g. `zv which node`\n"
        "  current          Show every runtime resolved for a directory, and the file that decided "
        "it\n"
        "  setup            Install the shims and add `~/.zavlin/bin` to your shell's PATH\n"
        "  uninstall-shell  Remove the shims and the zavlin block from your shell config\n"
        "  scan             Find projects under a directory and record what they run on\n"
        "  ignore           Mark directories as not your projects, so scans skip them\n"
        "  unignore         Start including a directory in scans again\n"
        "  audit            Report end-of-life and known vulnerabilities across your projects\n"
        "  rehash           Rebuild the shim resolution cache\n"
        "  doctor           Diagnose PATH, shim integrity and cache staleness\n"
        "  status           Print whether zavlin is wired into your shell, and where its files "
        "are\n"
        "  projects         List registered projects without rescanning\n"
        "  dashboard        Print the security posture as one JSON object\n"
        "  commands         Show every zavlin command, with examples\n"
        "\n"
        "Options:\n"
        "  -h, --help       Print help\n"
        "  -V, --version    Print version\n";
    EXPECT_EQ(render_program_help(cli_program()), expected);
    // The version line is the program name, a space, its version and a newline.
    EXPECT_EQ(render_version(cli_program()), "zavlin 0.1.0\n");
}

TEST(Help, CommandHelpShowsArgumentsDefaultsAndValues) {
    const std::string audit =
        "Report end-of-life and known vulnerabilities across your projects\n"
        "\n"
        "Usage: zavlin audit [OPTIONS]\n"
        "\n"
        "Options:\n"
        "      --fail-on <FAIL_ON>  Exit non-zero when something at or above this level is found "
        "[default: never]\n"
        "                           Possible values:\n"
        "                           - critical\n"
        "                           - high\n"
        "                           - medium\n"
        "                           - low\n"
        "                           - eol: Any version that no longer receives security patches\n"
        "                           - never: Never fail\n"
        "      --json               Emit JSON for scripting\n"
        "      --refresh            Fetch fresh data even if the cache is still current\n"
        "      --all                Include informational findings\n"
        "  -h, --help               Print help\n";
    // Options with no short flag start six spaces further in, so their long names line up under
    // "-h, --help". Because some --fail-on values carry their own help, the values are listed one
    // per line under "Possible values:", in the order of k_fail_on_choices.
    EXPECT_EQ(render_command_help(cli_program(), command("audit")), audit);

    const std::string exec =
        "Resolve and run a command (used by the shim's slow path)\n"
        "\n"
        "Usage: zavlin __exec <EXECUTABLE> [ARGS]...\n"
        "\n"
        "Arguments:\n"
        "  <EXECUTABLE>  The command to run\n"
        "  [ARGS]...     Arguments passed through untouched\n"
        "\n"
        "Options:\n"
        "  -h, --help    Print help\n";
    // Required positionals render as <NAME>, and optional repeated ones as [NAME]..., in both the
    // usage line and the Arguments section.
    EXPECT_EQ(render_command_help(cli_program(), command("__exec")), exec);

    struct UsageCase {
        std::string_view name;
        std::string usage;
    };
    // "[OPTIONS]" appears only for commands that have options besides help: rehash has none.
    // Required positionals keep their brackets after it, as in <SPECS>... and <RUNTIME>.
    const UsageCase usages[] = {
        {"rehash", "zavlin rehash"},
        {"pin", "zavlin pin [OPTIONS] <SPECS>..."},
        {"ls-remote", "zavlin ls-remote [OPTIONS] <RUNTIME>"},
        {"scan", "zavlin scan [OPTIONS] [ROOTS]..."},
    };
    // command() throws for a missing name, so every name here must exist in the table.
    for (const auto& c : usages) EXPECT_EQ(render_usage(cli_program(), &command(c.name)), c.usage);
    const std::string scan = render_command_help(cli_program(), command("scan"));
    // Unlike audit's --fail-on, no --format value has its own help. The values therefore go inline
    // as "[possible values: ...]" after the default, on the same line.
    EXPECT_NE(
        scan.find(
            "--format <FORMAT>        Output format [default: table] [possible values: table, "
            "json, csv]\n"),
        std::string::npos)
        << scan;
    // --exclude shows the value name <DIR> rather than one derived from the option's own name.
    EXPECT_NE(scan.find("--exclude <DIR>  "), std::string::npos) << scan;
    // A numeric default is printed the same way as a text one, as "[default: 20]".
    EXPECT_NE(render_command_help(cli_program(), command("ls-remote")).find("[default: 20]"),
              std::string::npos);
}

TEST(Help, ArgumentErrorShowsUsage) {
    // Keeps colour off so "error:" appears without terminal escape codes.
    test_support::PlainStdout plain;
    // ArgError's second field is the index of the failing command in the table. It is found here
    // as a pointer difference from commands.data(). The error then carries that command's usage
    // line, "zavlin ls [OPTIONS]".
    const std::size_t ls = static_cast<std::size_t>(&command("ls") - cli_program().commands.data());
    EXPECT_EQ(render_arg_error(cli_program(),
                               ArgError{"the argument '--all' cannot be used with '--unused'", ls}),
              "error: the argument '--all' cannot be used with '--unused'\n\n"
              "Usage: zavlin ls [OPTIONS]\n\n"
              "For more information, try '--help'.\n");
    // With no command index, the error falls back to the program-level usage "zavlin <COMMAND>".
    EXPECT_EQ(render_arg_error(cli_program(), ArgError{"the subcommand 'help' wasn't recognized"}),
              "error: the subcommand 'help' wasn't recognized\n\n"
              "Usage: zavlin <COMMAND>\n\n"
              "For more information, try '--help'.\n");
}

}  // namespace
}  // namespace zavlin
