#pragma once
// ProjectView: one registered project as both front ends list it, with its declared runtimes,
// git summary, activity and a risk verdict taken from the security audit.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/core_error.hpp"
#include "model/registry.hpp"
#include "security/audit_report.hpp"
#include "util/time.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

// The verdict on a project, least serious first.
enum class ProjectRisk : std::uint8_t { ok, eol, unresolved, vulnerable };

// "ok", "eol", "unresolved", "vulnerable".
std::string_view project_risk_name(ProjectRisk risk);

// One declared runtime of a project.
struct ProjectRuntimeView {
    std::string runtime;                     // kind name
    std::optional<std::string> declared;     // the declared version text
    std::optional<std::string> resolved;     // the installed version it resolves to
    std::optional<std::string> source;       // the declaring file
    std::optional<std::string> source_kind;  // the source's label (".nvmrc", "global default"...)
    bool satisfied = false;
    bool inherited = false;  // comes from the global default
    std::string support;     // the matching finding's support state name, else "current"
    std::string severity;    // its highest advisory severity, else "unknown"

    bool operator==(const ProjectRuntimeView&) const = default;
};

struct ProjectView {
    std::string path;
    std::string name;
    std::vector<ProjectRuntimeView> runtimes;  // declared runtimes, in entry order
    std::optional<std::string> branch;
    std::optional<std::string> remote;
    std::optional<std::string> last_commit;
    std::optional<std::string> last_commit_subject;
    std::optional<std::string> last_commit_author;
    std::optional<std::int64_t> days_since_commit;
    bool active = false;  // within the 90-day window
    std::uint64_t node_modules_bytes = 0;
    std::uint64_t workspace_members = 0;  // how many members, not the list
    ProjectRisk risk = ProjectRisk::ok;

    bool operator==(const ProjectView&) const = default;
};

// The view of one record (runtimes as the record holds them) against the audit's findings.
ProjectView build_project_view(const ProjectRecord& record, std::span<const Finding> findings,
                               CalendarDate today);

// Runs the audit (90-day window, refreshing only stale data), then lists one view per
// registered project, freshly resolved, in registry order. The first error is returned.
Result<std::vector<ProjectView>> build_project_views(const CoreContext& context,
                                                     CalendarDate today);

}  // namespace zavlin
