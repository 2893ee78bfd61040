#pragma once
// The top of the program: parse the command line, run exactly one command.

#include <span>
#include <string>
#include <variant>

#include "args/arg_parser.hpp"
#include "args/cli_args.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

// The chosen command with its values, or what the parser shows instead. `args` are the process
// arguments as the system passed them, the program name first.
using CliParse = std::variant<Cli, ShowHelp, ShowVersion, ArgError>;
CliParse parse_cli(std::span<const std::string> args);

// Runs the handler of the row that reads into `cli`'s record and returns its outcome.
CommandResult dispatch(const Cli& cli);

// Parses and dispatches. What the parser shows is printed here: help and version on standard
// output with status 0; help for an empty command line and argument errors on standard error
// with status 2. A handler's error is returned for `main` to print.
CommandResult run_cli(std::span<const std::string> args);

}  // namespace zavlin
