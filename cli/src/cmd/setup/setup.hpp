#pragma once
// `zavlin setup`: installs the launcher, the shims and the command-line program into the home
// folder, Node when none is installed, rebuilds shim.db and adds the PATH block to the shell's
// rc file. With --dry-run it only describes what it would do.

#include <optional>
#include <string>

#include "ui/cli_error.hpp"

namespace zavlin {

// The arguments of `setup`.
struct Setup {
    std::optional<std::string> shell;
    bool no_rc = false;
    bool no_runtime = false;
    bool dry_run = false;
    bool json = false;
    bool operator==(const Setup&) const = default;
};

// Exit 0 on success; the first failing step ends the command with its error, leaving what was
// done in place.
CommandResult run_setup(const Setup& args);

}  // namespace zavlin
