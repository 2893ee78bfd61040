#pragma once
// The top of the program: parse the command line, run exactly one command.

#include <span>
#include <string>
#include <variant>

#include "args/arg_parser.hpp"
#include "main/command_table.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

// The parsed command line.
struct Cli {
    Subcommand command;
    bool operator==(const Cli&) const = default;
};

// The chosen command with its values, or what the parser shows instead. `args` are the process
// arguments as the system passed them, the program name first.
using CliParse = std::variant<Cli, ShowHelp, ShowVersion, ArgError>;
CliParse parse_cli(std::span<const std::string> args);

// Parses and dispatches. What the parser shows is printed here: help and version on standard
// output with status 0; help for an empty command line and argument errors on standard error
// with status 2. A handler's error is returned for `main` to print.
CommandResult run_cli(std::span<const std::string> args);

}  // namespace zavlin
