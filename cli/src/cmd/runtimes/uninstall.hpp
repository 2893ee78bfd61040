#pragma once
// `zv uninstall SPEC`: remove one exactly named installed version, then rehash.

#include <string>

#include "ui/cli_error.hpp"

namespace zavlin {

// The arguments of `uninstall`.
struct Uninstall {
    std::string spec;
    bool operator==(const Uninstall&) const = default;
};

// Needs an exact version that is installed; removes its folder, reports the space freed and
// rehashes. config.json is left alone, even when it names the removed version. Exit 0.
CommandResult run_uninstall(const Uninstall& args);

}  // namespace zavlin
