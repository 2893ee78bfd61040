#pragma once
// The security audit as every front end runs it: the installed versions, the cached security
// data (refreshed first when asked or stale) and the registered projects, composed into a report.

#include <cstdint>
#include <vector>

#include "error/core_error.hpp"
#include "model/registry.hpp"
#include "security/audit_report.hpp"
#include "security/security_data.hpp"
#include "util/time.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

// When the audit fetches the security feeds before reporting.
enum class AuditRefresh : std::uint8_t {
    when_stale,  // only when the cached data is stale
    always,      // whatever the cache's age
};

// The report and the security data it was built from (with data_error after a failed refresh).
struct AuditOutcome {
    AuditReport report;
    SecurityData data;
    std::vector<ProjectRecord> projects;  // the registered projects as resolved for the report
};

// Lists the inventory, loads the security cache, refreshes it when `refresh` or staleness asks
// (through the context's agent, endpoints and platform), loads the registered projects with
// freshly resolved runtimes, and composes the report for `window_days` before `today`. A failed
// refresh keeps the cached data, marks it stale and carries the error's message; only an
// unreadable inventory, cache or registry fails the audit. `clock` dates the cache's age and
// the refresh.
Result<AuditOutcome> run_security_audit(const CoreContext& context, std::int64_t window_days,
                                        CalendarDate today, AuditRefresh refresh);
Result<AuditOutcome> run_security_audit(const CoreContext& context, std::int64_t window_days,
                                        CalendarDate today, AuditRefresh refresh,
                                        const Clock& clock);

}  // namespace zavlin
