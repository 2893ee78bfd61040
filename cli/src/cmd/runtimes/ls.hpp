#pragma once
// `zv ls`: the installed runtimes grouped by kind, or with `--unused` only the versions nothing
// uses; `--json` prints the view records instead.

#include <span>
#include <string>

#include "ui/cli_error.hpp"
#include "view/runtime_view.hpp"

namespace zavlin {

// The arguments of `ls`.
struct Ls {
    bool all = false;
    bool unused = false;
    bool json = false;
    bool operator==(const Ls&) const = default;
};

// Per kind with versions: its name in bold and the indented table; with `all` also the kinds
// without any, as "(none installed)"; then the "* = global default" footer. With no view at
// all, the "No runtimes installed yet" line alone.
std::string render_installed(std::span<const RuntimeView> views, bool all);

// The table of unused versions with the total they would free, or the green "ok" line.
std::string render_unused(std::span<const UnusedRuntimeView> rows);

// Reads the inventory, the registry and the cached security data (never the network); exit 0.
CommandResult run_ls(const Ls& args);

}  // namespace zavlin
