#pragma once
// The texts the parser shows: help screens, the version line and argument errors.

#include <string>

#include "args/arg_parser.hpp"

namespace zavlin {

// "Usage: ..." target: "zavlin <COMMAND>", or "zavlin scan [OPTIONS] [ROOTS]..." for a command.
std::string render_usage(const ProgramDef& program, const CommandDef* command);

// The program's help: description, usage, the shown commands with their help lines, options.
std::string render_program_help(const ProgramDef& program);

// One command's help: its help line, usage, arguments and options with defaults and values.
std::string render_command_help(const ProgramDef& program, const CommandDef& command);

// "zavlin 0.1.0\n".
std::string render_version(const ProgramDef& program);

// "error: {message}" ("error:" painted red when colour is enabled), the usage, and a pointer to
// `--help`; for standard error.
std::string render_arg_error(const ProgramDef& program, const ArgError& error);

}  // namespace zavlin
