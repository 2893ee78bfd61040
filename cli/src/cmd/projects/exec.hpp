#pragma once
// `zavlin __exec`: the launcher's slow path. Resolves a managed command for the working folder,
// registers the enclosing project, rebuilds shim.db and becomes the resolved executable.

#include <string>
#include <vector>

#include "ui/cli_error.hpp"

namespace zavlin {

// The arguments of `__exec`, the launcher's hand-over: `args` are the user's words byte for
// byte.
struct Exec {
    std::string executable;
    std::vector<std::string> args;
    bool operator==(const Exec&) const = default;
};

// Returns only on failure: the command cannot be resolved (the explanation with its fix), the
// context or registry cannot be read, or the exec itself fails. On success the process is the
// resolved program, whose exit status the caller sees.
CommandResult run_exec(const Exec& args);

}  // namespace zavlin
