#pragma once
// `zv dashboard`: the whole security posture as one JSON object.

#include "ui/cli_error.hpp"

namespace zavlin {

// The arguments of `dashboard`: it takes none.
struct Dashboard {
    bool operator==(const Dashboard&) const = default;
};

// Builds the dashboard (running the audit, refreshing stale security data) and prints it as a
// pretty JSON object; exit 0.
CommandResult run_dashboard(const Dashboard& args);

}  // namespace zavlin
