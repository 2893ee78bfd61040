#pragma once
// `zv which`: the executable a managed command name runs in a folder.

#include "args/cli_args.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

// Prints the executable's path on standard output and its origin on standard error (status 0);
// without one, fails with the explanation and its fix.
CommandResult run_which(const Which& args);

}  // namespace zavlin
