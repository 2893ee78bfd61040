#pragma once
// `zv ignore` and `zv unignore`: the registry's list of folders that scans leave out.

#include "args/cli_args.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

// Lists the rules (`--list`, or no path without `--clear`), clears them all (`--clear`, no rehash),
// or adds each path (made absolute, links resolved), dropping the narrower rules and the registered
// projects below it, then saves and rehashes.
CommandResult run_ignore(const Ignore& args);

// Removes each path's rule (the path made absolute, else as typed); saves without rehashing.
CommandResult run_unignore(const Unignore& args);

}  // namespace zavlin
