#pragma once
// The audit report: which runtime versions, installed or used by a registered project, need
// attention, how urgently, and what to install instead. Built from plain inputs, without any
// file or network access.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/registry.hpp"
#include "model/runtime_kind.hpp"
#include "model/semver.hpp"
#include "model/severity.hpp"
#include "security/installed_pair.hpp"
#include "security/security_data.hpp"
#include "security/support_state.hpp"
#include "security/version_risk.hpp"
#include "util/time.hpp"

namespace zavlin {

// How urgent a finding is, most urgent first.
enum class FindingPriority : std::uint8_t {
    active_and_vulnerable,   // an active project uses it and a high or critical advisory hits it
    active_and_unsupported,  // an active project uses it and its line has reached end of life
    critical_anywhere,       // a critical advisory hits it
    losing_support_soon,     // its line's security support ends within 90 days
    dormant,                 // any other version with an advisory or an ended line
};

// "active-and-vulnerable", "active-and-unsupported", "critical-anywhere", "losing-support-soon",
// "dormant".
std::string_view finding_priority_name(FindingPriority priority);

// One registered project that resolves to a finding's version.
struct AffectedProject {
    std::string path;  // the project folder as text
    std::string name;
    bool active = false;     // worked on within the activity window
    bool inherited = false;  // gets the version from the global default

    friend bool operator==(const AffectedProject&, const AffectedProject&) = default;
};

struct Finding {
    FindingPriority priority = FindingPriority::dormant;
    RuntimeKind kind = RuntimeKind::node;
    Version version;
    SupportState support;
    VersionRisk risk;
    std::vector<AffectedProject> projects;  // active ones first, then by name
    std::uint64_t active_projects = 0;
    std::uint64_t inherited_projects = 0;
    bool installed = false;
    std::optional<std::string> recommendation;  // "zv install <kind>@<version>"
    bool also_set_default = false;              // a recommendation exists and some project inherits

    friend bool operator==(const Finding&, const Finding&) = default;
};

struct AuditReport {
    std::vector<Finding> findings;  // sorted by urgency
    // bun and deno when some registered project declares them: no advisory feed covers them.
    std::vector<RuntimeKind> without_advisory_source;
    std::uint64_t projects_examined = 0;
    std::uint64_t versions_examined = 0;  // the number of findings
    std::string data_age;                 // "never", "just now", "{} minutes ago"...
    std::optional<std::string> data_error;

    friend bool operator==(const AuditReport&, const AuditReport&) = default;
};

// The highest severity among the advisories of the finding's risk; unknown without any.
Severity finding_highest_severity(const Finding& finding);

// The age of the security data in words: "never" without an age, "just now" below a minute, then
// "{} minutes ago", "{} hours ago" or "{} days ago" in whole units (never singular).
std::string data_age_text(std::optional<std::chrono::nanoseconds> age);

// The report for the projects (with their resolved runtimes), the installed versions and the
// security data, with activity judged over `window_days` before `today`.
AuditReport compose_audit_report(std::span<const ProjectRecord> projects,
                                 std::span<const InstalledPair> installed, const SecurityData& data,
                                 std::int64_t window_days, CalendarDate today);

// A position in a walk over the affected projects of a report.
struct AffectedProjectCursor {
    std::size_t finding = 0;
    std::size_t project = 0;
};

// The next affected project of a finding that is not dormant, finding after finding, advancing
// the cursor; null at the end.
const AffectedProject* next_affected_project(const AuditReport& report,
                                             AffectedProjectCursor& cursor);

}  // namespace zavlin
