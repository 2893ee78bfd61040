#pragma once
// What the tray's menu shows, read from the home folder: the installed versions per family with
// the configured defaults, and the findings of the security report. Reading it may refresh stale
// security data over the network, so it runs off the main loop.

#include <optional>
#include <string>
#include <vector>

#include "model/runtime_kind.hpp"
#include "model/semver.hpp"
#include "security/audit_report.hpp"
#include "util/expected.hpp"

namespace zavlin::gui {

struct TrayFamily {
    RuntimeKind kind = RuntimeKind::node;
    std::optional<std::string> configured_default;  // the request as config.json stores it
    std::vector<Version> installed;                 // newest first
};

struct TraySnapshot {
    std::vector<TrayFamily> families;  // every family, in kind order
    // The report's findings; none when the security report could not be made.
    std::optional<std::vector<Finding>> findings;
};

// The home folder as the tray shows it; the message of the error when the core context cannot
// be opened (no home folder, a config.json that does not decode). A family whose folder cannot be
// listed counts as one with nothing installed. Blocks: call it off the main loop.
Expected<TraySnapshot, std::string> read_tray_snapshot();

}  // namespace zavlin::gui
