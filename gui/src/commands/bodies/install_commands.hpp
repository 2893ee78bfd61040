#pragma once
// install and uninstall: change what is installed, then rebuild shim.db.

#include "commands/frame/command_call.hpp"

namespace zavlin::gui {

// Argument `spec` ("runtime@version"); answers "{runtime}@{version}" of the version installed,
// reporting the download as "zavlin://install-progress" events.
CommandOutcome install_body(const CommandCall& call);
// Arguments `runtime` and `version` (an exact semantic version); answers "{runtime}@{version}".
CommandOutcome uninstall_body(const CommandCall& call);

}  // namespace zavlin::gui
