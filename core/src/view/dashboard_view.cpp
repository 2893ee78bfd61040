/*
 * Turns a security audit report, the project registry, the setup status, the installed counts and
 * the config into one `DashboardView`. `compose_dashboard` reads only its arguments. It counts
 * over the findings, collects the at-risk project paths that the `DashboardRules` select, takes
 * the first non-dormant finding in report order as the headline, and builds one timeline entry per
 * finding and one family summary per kind. `build_dashboard` gathers those inputs in a fixed order
 * (audit, registry, setup status, then the installed versions of each kind), returns the first
 * error, and passes everything to `compose_dashboard`.
 */
#include "view/dashboard_view.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "model/activity.hpp"
#include "model/installed.hpp"
#include "util/path_compare.hpp"
#include "workflow/security_audit.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

bool is_dormant(const Finding& finding) {
    return finding.priority == FindingPriority::dormant;
}

// `losing_support_soon` and `dormant` leave the switch and get the closing sentence. For example,
// bun 1.1.0 at `critical_anywhere` gives "bun 1.1.0 has a critical vulnerability" whatever its
// advisories say.
std::string headline_title(const Finding& finding) {
    const std::string_view kind = runtime_kind_name(finding.kind);
    const std::string version = version_to_string(finding.version);
    switch (finding.priority) {
        case FindingPriority::active_and_vulnerable:
            return fmt::format("{} {} has a {} severity vulnerability", kind, version,
                               severity_name(finding_highest_severity(finding)));
        case FindingPriority::active_and_unsupported:
            return fmt::format("{} {} no longer receives security patches", kind, version);
        case FindingPriority::critical_anywhere:
            return fmt::format("{} {} has a critical vulnerability", kind, version);
        case FindingPriority::losing_support_soon:
        case FindingPriority::dormant:
            break;
    }
    return fmt::format("{} {} loses security support soon", kind, version);
}

HeadlineView headline_of(const Finding& finding) {
    HeadlineView headline;
    headline.title = headline_title(finding);
    // With no affected project the text is a fixed sentence. Otherwise it gives the project count
    // and the active count: 2 projects with 1 active gives "2 project(s) resolve to it, 1 of them
    // worked on in the last 90 days."
    headline.detail =
        finding.projects.empty()
            ? std::string("Installed, but no registered project uses it.")
            : fmt::format("{} project(s) resolve to it, {} of them worked on in the last 90 days.",
                          finding.projects.size(), finding.active_projects);
    headline.command = finding.recommendation;
    headline.severity = std::string(severity_name(finding_highest_severity(finding)));
    headline.also_set_default = finding.also_set_default;
    return headline;
}

TimelineEntry timeline_entry_of(const Finding& finding) {
    TimelineEntry entry;
    entry.runtime = std::string(runtime_kind_name(finding.kind));
    entry.version = version_to_string(finding.version);
    entry.state = std::string(support_state_name(finding.support));
    // Only maintenance, eol-soon and eol set `days_left`; other states such as current or unknown
    // leave it empty. Eol stores the days since the end, and the minus sign makes `Eol{12}` read
    // as -12.
    if (const auto* maintenance = finding.support.get_if<SupportState::Maintenance>())
        entry.days_left = maintenance->days_left;
    else if (const auto* soon = finding.support.get_if<SupportState::EolSoon>())
        entry.days_left = soon->days_left;
    else if (const auto* eol = finding.support.get_if<SupportState::Eol>())
        entry.days_left = -eol->days_since;
    entry.projects = finding.projects.size();
    return entry;
}

}  // namespace

DashboardView compose_dashboard(const AuditReport& report, const ProjectRegistry& registry,
                                const SetupStatus& setup, const InstalledCounts& installed,
                                const Config& config, CalendarDate today, DashboardRules rules,
                                bool security_stale) {
    DashboardView view;

    // The registry as stored.
    view.projects = registry.projects.size();
    // Counts the registry records that `active_within_days` judges active within
    // `k_activity_window_days` before `today`.
    view.active_projects = std::count_if(
        registry.projects.begin(), registry.projects.end(), [&](const ProjectRecord& project) {
            return active_within_days(project.git, project.last_modified, today,
                                      k_activity_window_days);
        });

    // The counts over the findings.
    for (const Finding& finding : report.findings) {
        const Severity highest = finding_highest_severity(finding);
        // Only `versions_at_risk` skips dormant findings; `critical`, `high` and `eol_versions`
        // count every finding. A finding with low and critical advisories adds to `critical` only,
        // because only its highest severity is compared.
        if (!is_dormant(finding)) ++view.versions_at_risk;
        if (highest == Severity::critical) ++view.critical;
        if (highest == Severity::high) ++view.high;
        if (finding.support.is<SupportState::Eol>()) ++view.eol_versions;
    }

    // Distinct projects of the findings the rules count, compared as paths.
    std::vector<fs::path> paths;
    // Desktop rules take the paths of every finding. Command-line rules walk
    // `next_affected_project` with a cursor, which by the header's rules yields only the projects
    // of non-dormant findings.
    if (rules == DashboardRules::desktop) {
        for (const Finding& finding : report.findings)
            for (const AffectedProject& project : finding.projects)
                paths.emplace_back(project.path);
    } else {
        AffectedProjectCursor cursor;
        while (const AffectedProject* project = next_affected_project(report, cursor))
            paths.emplace_back(project->path);
    }
    // `std::unique` merges only neighbouring elements, so the sort must first place equal paths
    // side by side. `same_path` then merges spellings of one folder such as "/old/x" and
    // "/old/x/". The distance from the start to the end that `unique` returns is the number of
    // distinct paths.
    std::sort(paths.begin(), paths.end(), PathLess{});
    view.projects_at_risk =
        std::unique(paths.begin(), paths.end(),
                    [](const fs::path& a, const fs::path& b) { return same_path(a, b); }) -
        paths.begin();

    // The most urgent finding, and the timeline.
    const auto urgent = std::find_if(report.findings.begin(), report.findings.end(),
                                     [](const Finding& finding) { return !is_dormant(finding); });
    // No headline is set when there are no findings or every finding is dormant.
    if (urgent != report.findings.end()) view.headline = headline_of(*urgent);
    for (const Finding& finding : report.findings)
        view.timeline.push_back(timeline_entry_of(finding));

    // The families.
    for (std::size_t index = 0; index < k_all_kinds.size(); ++index) {
        const RuntimeKind kind = k_all_kinds[index];
        view.families.push_back(FamilySummary{std::string(runtime_kind_name(kind)),
                                              installed[index],
                                              configured_default(config.defaults, kind)});
    }

    // The rest.
    view.data_age = report.data_age;
    view.data_error = report.data_error;
    // `needs_scan` depends only on whether the registry is empty, not on the findings.
    view.needs_scan = registry.projects.empty();
    view.shims_installed = setup.shims_installed;
    view.configured = setup.configured;
    // Under desktop rules the flag comes from the security data's staleness after the audit;
    // otherwise it comes from the setup status.
    view.stale_cache = rules == DashboardRules::desktop ? security_stale : setup.stale_cache;
    return view;
}

Result<DashboardView> build_dashboard(const CoreContext& context, CalendarDate today,
                                      DashboardRules rules) {
    // `AuditRefresh::when_stale` refreshes the security data only when it is stale. Any error ends
    // the build before the registry is read.
    auto audit =
        run_security_audit(context, k_activity_window_days, today, AuditRefresh::when_stale);
    if (!audit) return std::move(audit).error();
    auto registry = load_registry(context.home);
    if (!registry) return std::move(registry).error();
    auto setup = compute_setup_status(context.home);
    if (!setup) return std::move(setup).error();
    // Starts as all zeros, and each slot is filled at the index of its kind in `k_all_kinds`.
    InstalledCounts installed{};
    for (std::size_t index = 0; index < k_all_kinds.size(); ++index) {
        auto versions = list_installed(context.home, k_all_kinds[index]);
        if (!versions) return std::move(versions).error();
        installed[index] = versions->size();
    }
    // `audit->data.stale` becomes `security_stale`, which only desktop rules read.
    return compose_dashboard(audit->report, *registry, *setup, installed, context.config, today,
                             rules, audit->data.stale);
}

}  // namespace zavlin
