#pragma once
// `zv scan`: finds the projects below folders, records them, and shows them as a table, JSON or
// CSV.

#include "args/cli_args.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

// Scans the given roots (made absolute, links resolved), or the roots of the last scan when none
// are given; prints "Scanning {}…" on standard error for the table form only.
CommandResult run_scan(const Scan& args);

}  // namespace zavlin
