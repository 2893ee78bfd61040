#pragma once
// The commands that read the home folder and answer with a view: dashboard, projects, runtimes,
// unused_runtimes, remote_versions and audit. None of them writes a file of its own; those that
// run the security audit may refresh stale security data.

#include "commands/frame/command_call.hpp"

namespace zavlin::gui {

CommandOutcome dashboard_body(const CommandCall& call);
CommandOutcome projects_body(const CommandCall& call);
CommandOutcome runtimes_body(const CommandCall& call);
CommandOutcome unused_runtimes_body(const CommandCall& call);
// Argument `runtime`: a runtime name (trimmed, any case, "nodejs" is node).
CommandOutcome remote_versions_body(const CommandCall& call);
// Argument `refresh`: fetch the security data whatever its age.
CommandOutcome audit_body(const CommandCall& call);

}  // namespace zavlin::gui
