#include "main/run_cli.hpp"

#include <fmt/format.h>

#include "args/help.hpp"
#include "main/command_table.hpp"
#include "ui/output.hpp"

namespace zavlin {
namespace {

constexpr ExitStatus k_usage_status = 2;

// The parsed values of the chosen row read back into its record. The name is matched against
// the rows in dispatch order; the parser has already checked both, so the errors here only
// guard against a definition that disagrees with its records.
CliParse read_cli(const ParsedCommand& parsed) {
    const std::string_view name = cli_program().commands.at(parsed.command).name;
    for (const auto& row : command_table()) {
        if (row.name != name) continue;
        ArgReader reader(parsed);
        Subcommand command = row.binding.read(reader);
        if (reader.error()) return ArgError{*reader.error(), parsed.command};
        return Cli{std::move(command)};
    }
    return ArgError{fmt::format("the subcommand '{}' wasn't recognized", name)};
}

}  // namespace

CliParse parse_cli(std::span<const std::string> args) {
    auto outcome = parse_command_line(cli_program(), args);
    if (auto* parsed = std::get_if<ParsedCommand>(&outcome)) return read_cli(*parsed);
    if (auto* help = std::get_if<ShowHelp>(&outcome)) return *help;
    if (auto* version = std::get_if<ShowVersion>(&outcome)) return *version;
    return std::get<ArgError>(std::move(outcome));
}

CommandResult dispatch(const Cli& cli) {
    for (const auto& row : command_table()) {
        if (row.binding.alternative == cli.command.index()) {
            return row.binding.run(row.name, cli.command);
        }
    }
    // Unreachable while every record has its row; the table tests hold that.
    return CliError("the chosen subcommand has no handler");
}

CommandResult run_cli(std::span<const std::string> args) {
    const ProgramDef& program = cli_program();
    auto parsed = parse_cli(args);
    if (const auto* cli = std::get_if<Cli>(&parsed)) return dispatch(*cli);
    if (std::holds_alternative<ShowVersion>(parsed)) {
        print_out(render_version(program));
        return ExitStatus{0};
    }
    if (const auto* help = std::get_if<ShowHelp>(&parsed)) {
        const std::string text =
            help->command ? render_command_help(program, program.commands[*help->command])
                          : render_program_help(program);
        if (help->reason == HelpReason::asked) {
            print_out(text);
            return ExitStatus{0};
        }
        print_err(text);
        return k_usage_status;
    }
    print_err(render_arg_error(program, std::get<ArgError>(parsed)));
    return k_usage_status;
}

}  // namespace zavlin
