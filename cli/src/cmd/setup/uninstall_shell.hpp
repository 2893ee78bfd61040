#pragma once
// `zavlin uninstall-shell`: removes the shims, the installed launcher and program, and the
// zavlin block from the shells' rc files. Installed runtimes, shim.db, config.json and
// projects.json stay.

#include <optional>
#include <string>

#include "ui/cli_error.hpp"

namespace zavlin {

// The arguments of `uninstall-shell`.
struct UninstallShell {
    std::optional<std::string> shell;
    bool operator==(const UninstallShell&) const = default;
};

// Exit 0; an rc file that cannot be read or written ends the command with its error.
CommandResult run_uninstall_shell(const UninstallShell& args);

}  // namespace zavlin
