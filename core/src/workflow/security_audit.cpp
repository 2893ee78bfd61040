/*
 * Runs the security audit: it lists every installed runtime version, loads the security cache and
 * refreshes it through the network when asked or when it is stale, loads the registered projects
 * with freshly resolved runtimes, and composes the report from all three. A failed refresh does
 * not fail the audit: it keeps the cached data, marked stale, with the error's message.
 */
#include "workflow/security_audit.hpp"

#include <string>
#include <vector>

#include "model/installed.hpp"
#include "model/registry.hpp"
#include "security/cache.hpp"
#include "security/sources/refresh.hpp"
#include "workflow/resolved_projects.hpp"

namespace zavlin {

Result<AuditOutcome> run_security_audit(const CoreContext& context, std::int64_t window_days,
                                        CalendarDate today, AuditRefresh refresh) {
    // The overload without a clock uses system_now.
    return run_security_audit(context, window_days, today, refresh, system_now);
}

Result<AuditOutcome> run_security_audit(const CoreContext& context, std::int64_t window_days,
                                        CalendarDate today, AuditRefresh refresh,
                                        const Clock& clock) {
    // Every installed version of every kind.
    auto inventory = list_all_installed(context.home);
    if (!inventory) return std::move(inventory).error();
    std::vector<InstalledPair> installed;
    installed.reserve(inventory->size());
    for (const InstalledRuntime& runtime : *inventory)
        installed.push_back({runtime.kind, runtime.version});

    // The cache as it is.
    auto data = load_security_data(context.home, clock);
    if (!data) return std::move(data).error();

    // Fresh data when asked or stale; a failure keeps the cache and says why.
    if (refresh == AuditRefresh::always || data->stale) {
        const SecurityFeedOptions options{context.endpoints, std::string(context.platform), clock};
        auto fresh = refresh_security_data(context.home, context.agent, installed, options);
        if (fresh) {
            data = std::move(fresh);
        } else {
            data->data_error = fresh.error().message();
            data->stale = true;
        }
    }

    // The registered projects, resolved afresh.
    auto projects = load_resolved_projects(context);
    if (!projects) return std::move(projects).error();

    // The report.
    AuditReport report = compose_audit_report(*projects, installed, *data, window_days, today);
    return AuditOutcome{std::move(report), std::move(*data), std::move(*projects)};
}

}  // namespace zavlin
