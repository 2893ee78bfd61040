#pragma once
// `zavlin status`: where zavlin's folders and files live and whether the shell is set up.

#include <string>

#include "ui/cli_error.hpp"
#include "view/setup_status_view.hpp"

namespace zavlin {

// The arguments of `status`.
struct Status {
    bool json = false;
    bool operator==(const Status&) const = default;
};

// Prints the setup status, as JSON with --json. Exit 0.
CommandResult run_status(const Status& args);

// The status as text for people: a headline, four aligned lines and, when the shell is not
// configured, the hint to run setup.
std::string render_status(const SetupStatusView& view);

}  // namespace zavlin
