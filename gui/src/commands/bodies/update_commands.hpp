#pragma once
// check_update and install_update: the desktop app's own updates, through the host's updater.

#include <string_view>

#include "commands/frame/command_call.hpp"

namespace zavlin::gui {

inline constexpr std::string_view k_update_progress_event = "zavlin://update-progress";

// Answers the UpdateInfo {"available", "version", "notes", "current"}.
CommandOutcome check_update_body(const CommandCall& call);
// Downloads and installs the newer version with "zavlin://update-progress" events, then restarts
// the app into it (the app never answers; a host that cannot restart answers null).
CommandOutcome install_update_body(const CommandCall& call);

}  // namespace zavlin::gui
