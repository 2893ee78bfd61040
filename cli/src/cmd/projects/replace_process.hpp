#pragma once
// Turning this process into another program.

#include <filesystem>
#include <span>
#include <string>

#include "ui/cli_error.hpp"

namespace zavlin {

// Executes `program` in place of this process: argument 0 is its path as text, then `args` byte
// for byte; environment, working folder and open streams are inherited, SIGPIPE at its default.
// Returns only on failure: "could not execute {}: {}" with the system's error text, or
// "nul byte found in provided data" for an argument holding a NUL byte.
CliError replace_process(const std::filesystem::path& program, std::span<const std::string> args);

}  // namespace zavlin
