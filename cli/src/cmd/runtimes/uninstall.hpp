#pragma once
// `zv uninstall SPEC`: remove one exactly named installed version, then rehash.

#include "args/cli_args.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

// Needs an exact version that is installed; removes its folder, reports the space freed and
// rehashes. config.json is left alone, even when it names the removed version. Exit 0.
CommandResult run_uninstall(const Uninstall& args);

}  // namespace zavlin
