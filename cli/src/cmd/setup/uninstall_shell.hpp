#pragma once
// `zavlin uninstall-shell`: removes the shims, the installed launcher and program, and the
// zavlin block from the shells' rc files. Installed runtimes, shim.db, config.json and
// projects.json stay.

#include "args/cli_args.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

// Exit 0; an rc file that cannot be read or written ends the command with its error.
CommandResult run_uninstall_shell(const UninstallShell& args);

}  // namespace zavlin
