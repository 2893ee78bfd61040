#pragma once
// set_default, pin and unpin: which installed version a folder resolves to. Each ends with a
// rebuild of shim.db.

#include "commands/frame/command_call.hpp"

namespace zavlin::gui {

// Argument `spec`: makes the newest installed version it accepts the runtime's global default;
// answers "{runtime}@{version}".
CommandOutcome set_default_body(const CommandCall& call);
// Arguments `project` (a folder) and `specs`: writes one line per spec into its .zavlinrc and
// marks the project pinned; answers the .zavlinrc's path.
CommandOutcome pin_body(const CommandCall& call);
// Arguments `project` and `runtimes` (none: every runtime): removes their lines from the
// .zavlinrc; answers the names of the runtimes whose lines went, in file order.
CommandOutcome unpin_body(const CommandCall& call);

}  // namespace zavlin::gui
