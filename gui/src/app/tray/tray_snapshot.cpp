/*
 * Gathers the tray's view of the home folder from one opened core context. For each kind in
 * k_all_kinds it collects the configured default and the installed versions, then adds the
 * security findings.
 */
#include "app/tray/tray_snapshot.hpp"

#include "model/activity.hpp"
#include "model/installed.hpp"
#include "util/time.hpp"
#include "workflow/core_context.hpp"
#include "workflow/security_audit.hpp"

namespace zavlin::gui {

Expected<TraySnapshot, std::string> read_tray_snapshot() {
    auto context = open_core_context();
    if (!context) return error_string(context.error());

    TraySnapshot snapshot;
    for (RuntimeKind kind : k_all_kinds) {
        TrayFamily family{kind, configured_default(context->config.defaults, kind), {}};
        // A failed listing is not an error here: the family is still pushed, with an empty
        // installed list.
        if (auto installed = list_installed(context->home, kind))
            for (const InstalledRuntime& runtime : *installed)
                family.installed.push_back(runtime.version);
        snapshot.families.push_back(std::move(family));
    }

    // One report serves both the security line and the title.
    auto audit =
        run_security_audit(*context, k_activity_window_days, today_utc(), AuditRefresh::when_stale);
    // A failed audit leaves findings as nullopt instead of failing the whole snapshot.
    if (audit) snapshot.findings = std::move(audit->report.findings);
    return snapshot;
}

}  // namespace zavlin::gui
