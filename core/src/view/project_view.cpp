#include "view/project_view.hpp"

#include <algorithm>

#include "model/activity.hpp"
#include "util/path_text.hpp"
#include "view/project_git_view.hpp"
#include "workflow/security_audit.hpp"

namespace zavlin {
namespace {

// The first finding of the report for exactly this kind and version.
const Finding* matching_finding(std::span<const Finding> findings, RuntimeKind kind,
                                const Version& version) {
    const auto found = std::find_if(findings.begin(), findings.end(), [&](const Finding& f) {
        return f.kind == kind && f.version == version;
    });
    return found == findings.end() ? nullptr : &*found;
}

ProjectRuntimeView runtime_view_of(const ProjectRuntime& runtime) {
    ProjectRuntimeView view;
    view.runtime = std::string(runtime_kind_name(runtime.kind));
    view.declared = runtime.declared;
    if (runtime.resolved) view.resolved = version_to_string(*runtime.resolved);
    if (runtime.source) view.source = path_to_text(*runtime.source);
    if (runtime.source_kind)
        view.source_kind = std::string(source_kind_label(*runtime.source_kind));
    view.satisfied = runtime.resolved.has_value();
    view.inherited = runtime.source_kind == SourceKind::global_default;
    view.support = "current";
    view.severity = std::string(severity_name(Severity::unknown));
    return view;
}

}  // namespace

std::string_view project_risk_name(ProjectRisk risk) {
    switch (risk) {
        case ProjectRisk::ok:
            return "ok";
        case ProjectRisk::eol:
            return "eol";
        case ProjectRisk::unresolved:
            return "unresolved";
        case ProjectRisk::vulnerable:
            break;
    }
    return "vulnerable";
}

ProjectView build_project_view(const ProjectRecord& record, std::span<const Finding> findings,
                               CalendarDate today) {
    ProjectView view;
    view.path = path_to_text(record.path);
    view.name = record.name;

    // The runtimes, with the flag and the worst severity they raise.
    ProjectRisk flag = ProjectRisk::ok;
    Severity worst = Severity::unknown;
    for (const ProjectRuntime& runtime : record.runtimes) {
        if (!runtime.declared) continue;
        ProjectRuntimeView runtime_view = runtime_view_of(runtime);
        if (!runtime.resolved) {
            flag = ProjectRisk::unresolved;
        } else if (const Finding* finding =
                       matching_finding(findings, runtime.kind, *runtime.resolved)) {
            const Severity highest = finding_highest_severity(*finding);
            runtime_view.support = std::string(support_state_name(finding->support));
            runtime_view.severity = std::string(severity_name(highest));
            worst = std::max(worst, highest);
            if (flag == ProjectRisk::ok && finding->support.is<SupportState::Eol>())
                flag = ProjectRisk::eol;
        }
        view.runtimes.push_back(std::move(runtime_view));
    }
    view.risk = worst >= Severity::high ? ProjectRisk::vulnerable : flag;

    const ProjectGitView git = build_project_git_view(record.git, record.last_modified, today);
    view.branch = git.branch;
    view.remote = git.remote;
    view.last_commit = git.last_commit;
    view.last_commit_subject = git.last_commit_subject;
    view.last_commit_author = git.last_commit_author;
    view.days_since_commit = git.days_since_commit;
    view.active = git.active;
    view.node_modules_bytes = record.node_modules_bytes;
    view.workspace_members = record.workspace_members.size();
    return view;
}

Result<std::vector<ProjectView>> build_project_views(const CoreContext& context,
                                                     CalendarDate today) {
    auto audit =
        run_security_audit(context, k_activity_window_days, today, AuditRefresh::when_stale);
    if (!audit) return std::move(audit).error();
    std::vector<ProjectView> views;
    views.reserve(audit->projects.size());
    for (const ProjectRecord& record : audit->projects)
        views.push_back(build_project_view(record, audit->report.findings, today));
    return views;
}

}  // namespace zavlin
