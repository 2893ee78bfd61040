#pragma once
// `zv dashboard`: the whole security posture as one JSON object.

#include "args/cli_args.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

// Builds the dashboard (running the audit, refreshing stale security data) and prints it as a
// pretty JSON object; exit 0.
CommandResult run_dashboard(const Dashboard& args);

}  // namespace zavlin
