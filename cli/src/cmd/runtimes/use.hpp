#pragma once
// `zv use SPEC`: make the best installed match of a spec its kind's global default, then rehash.

#include <string>

#include "ui/cli_error.hpp"

namespace zavlin {

// The arguments of `use`.
struct Use {
    std::string spec;
    bool operator==(const Use&) const = default;
};

// Stores the matched version's exact text (`use node@20` stores e.g. 20.18.0) as the default
// in config.json, rehashes and reports. Fails when nothing installed matches. Exit 0.
CommandResult run_use(const Use& args);

}  // namespace zavlin
