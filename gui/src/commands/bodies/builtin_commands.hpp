#pragma once
// The five commands answered at once on the thread that delivers requests: the licence notices,
// the command reference, the page's error log, revealing a path in the file manager, and
// rebuilding the tray.

#include "commands/frame/command_call.hpp"

namespace zavlin::gui {

CommandOutcome third_party_notices_body(const CommandCall& call);
CommandOutcome command_reference_body(const CommandCall& call);
// Arguments `message` and `source` (optional): writes the error line; answers null.
CommandOutcome log_error_body(const CommandCall& call);
// Argument `path`: an absolute path that exists, shown by the host's file manager.
CommandOutcome reveal_body(const CommandCall& call);
CommandOutcome refresh_tray_body(const CommandCall& call);

}  // namespace zavlin::gui
