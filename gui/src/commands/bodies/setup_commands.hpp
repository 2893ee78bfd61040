#pragma once
// The shell wiring of the home folder: setup_status and setup_preview (read only), doctor (nine
// health checks, read only) and setup_now (installs the launcher and the command-line tool,
// writes the shell block when asked, installs Node when none is installed, and rehashes).

#include "commands/frame/command_call.hpp"

namespace zavlin::gui {

CommandOutcome setup_status_body(const CommandCall& call);
CommandOutcome setup_preview_body(const CommandCall& call);
CommandOutcome doctor_body(const CommandCall& call);
// Argument `writeRc`: whether to add or refresh the block in the shell's rc file.
CommandOutcome setup_now_body(const CommandCall& call);

}  // namespace zavlin::gui
