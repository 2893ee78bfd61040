#pragma once
// The tray's menu and title, composed from what the home folder holds (tray_snapshot.hpp).

#include <cstddef>
#include <span>
#include <string>

#include "app/tray/tray_menu.hpp"
#include "app/tray/tray_snapshot.hpp"
#include "model/severity.hpp"

namespace zavlin::gui {

// The menu for `snapshot`: a submenu per family with its versions (the configured default checked
// and disabled, the others offering "switch:<family>@<version>"), or "No runtimes installed — open
// zavlin"; the security line when there are findings to count; "Open zavlin" and "Quit". The
// title counts the findings with a critical advisory. Without a snapshot, the first item says
// why zavlin is not set up and the security line is left out.
TrayMenuModel compose_tray_menu(const Expected<TraySnapshot, std::string>& snapshot);

// The menu of the home folder as it is now (read_tray_snapshot, then compose_tray_menu). Blocks.
TrayMenuModel build_tray_menu();

// "1 finding", "{n} findings".
std::string findings_label(std::size_t count);

// The findings whose worst advisory is at least `severity`.
std::size_t count_findings_at_least(std::span<const Finding> findings, Severity severity);

}  // namespace zavlin::gui
