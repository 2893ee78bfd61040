#pragma once
// `zv current`: what every runtime kind resolves to in a folder, and which file decided it.

#include "args/cli_args.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

// Prints the table (or with `json` one document) on standard output, version-file warnings and
// the problems of declared runtimes that cannot run on standard error. Status 1 when such a
// problem was reported in the table form; always 0 with `json`.
CommandResult run_current(const Current& args);

}  // namespace zavlin
