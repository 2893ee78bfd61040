#include "main/run_cli.hpp"

#include "args/help.hpp"
#include "ui/output.hpp"

namespace zavlin {
namespace {

constexpr ExitStatus k_usage_status = 2;

// The parsed values of the chosen row read back into its record. The parser has already checked
// them, so the error here only guards against a definition that disagrees with its record.
CliParse read_cli(const ParsedCommand& parsed) {
    ArgReader reader(parsed);
    Subcommand command = read_subcommand(parsed.command, reader);
    if (reader.error()) return ArgError{*reader.error(), parsed.command};
    return Cli{std::move(command)};
}

}  // namespace

CliParse parse_cli(std::span<const std::string> args) {
    auto outcome = parse_command_line(cli_program(), args);
    if (auto* parsed = std::get_if<ParsedCommand>(&outcome)) return read_cli(*parsed);
    if (auto* help = std::get_if<ShowHelp>(&outcome)) return *help;
    if (auto* version = std::get_if<ShowVersion>(&outcome)) return *version;
    return std::get<ArgError>(std::move(outcome));
}

CommandResult run_cli(std::span<const std::string> args) {
    const ProgramDef& program = cli_program();
    auto parsed = parse_cli(args);
    if (const auto* cli = std::get_if<Cli>(&parsed)) return dispatch(cli->command);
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
