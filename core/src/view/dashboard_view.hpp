#pragma once
// DashboardView: the one-screen summary of the security posture: projects, what is at risk, the
// most urgent thing to do, a support timeline, the runtime families and the shell setup.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error/core_error.hpp"
#include "model/config.hpp"
#include "model/registry.hpp"
#include "model/runtime_kind.hpp"
#include "security/audit_report.hpp"
#include "login_shell/setup_status.hpp"
#include "util/time.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

// The most urgent finding, told as one action.
struct HeadlineView {
    std::string title;
    std::string detail;
    std::optional<std::string> command;  // the finding's recommendation
    std::string severity;                // its highest advisory severity name
    bool also_set_default = false;

    bool operator==(const HeadlineView&) const = default;
};

// One finding on the support timeline.
struct TimelineEntry {
    std::string runtime;
    std::string version;
    std::string state;  // support state name
    // Days left (maintenance, eol-soon), or minus the days since the end (eol).
    std::optional<std::int64_t> days_left;
    std::uint64_t projects = 0;

    bool operator==(const TimelineEntry&) const = default;
};

// One runtime family: how many versions are installed and its configured default.
struct FamilySummary {
    std::string runtime;
    std::uint64_t installed = 0;
    std::optional<std::string> default_version;  // written as "default"

    bool operator==(const FamilySummary&) const = default;
};

// Where the two front ends' dashboards differ.
enum class DashboardRules : std::uint8_t {
    // projects_at_risk counts the projects of findings that are not dormant; stale_cache says
    // whether shim.stale exists.
    command_line,
    // projects_at_risk counts the projects of every finding, dormant ones included; stale_cache
    // says whether the security data is stale after the audit (a refresh was due and failed).
    desktop,
};

struct DashboardView {
    std::uint64_t projects = 0;
    std::uint64_t active_projects = 0;
    std::uint64_t projects_at_risk = 0;  // distinct projects of the findings the rules count
    std::uint64_t versions_at_risk = 0;  // findings that are not dormant
    std::uint64_t critical = 0;          // findings whose highest severity is critical
    std::uint64_t high = 0;              // ... exactly high
    std::uint64_t eol_versions = 0;      // findings in eol support
    std::optional<HeadlineView> headline;
    std::vector<TimelineEntry> timeline;  // one per finding, in report order
    std::vector<FamilySummary> families;  // always the five kinds in order
    std::string data_age;
    std::optional<std::string> data_error;
    bool needs_scan = false;  // the registry holds no project
    bool shims_installed = false;
    bool configured = false;
    bool stale_cache = false;

    bool operator==(const DashboardView&) const = default;
};

// The number of installed versions of each kind, in kind order.
using InstalledCounts = std::array<std::uint64_t, k_all_kinds.size()>;

// The dashboard of a report, the stored registry, the setup status, the installed counts and
// the configured defaults, with activity judged over 90 days before `today`, by `rules`.
// `security_stale` is the stale flag of the security data the report was made from.
DashboardView compose_dashboard(const AuditReport& report, const ProjectRegistry& registry,
                                const SetupStatus& setup, const InstalledCounts& installed,
                                const Config& config, CalendarDate today, DashboardRules rules,
                                bool security_stale);

// Runs the audit (refreshing only stale data), loads the registry, the setup status and the
// inventory of each kind, in that order; the first error is returned.
Result<DashboardView> build_dashboard(const CoreContext& context, CalendarDate today,
                                      DashboardRules rules);

}  // namespace zavlin
