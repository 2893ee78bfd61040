/*
 * Builds the audit report in three passes. It gathers one Entry per (kind, version) from installed
 * pairs and from projects' resolved runtimes. It turns each entry into a Finding with a priority
 * and a recommended install command, using the advisories and the end-of-life schedule, and drops
 * versions that no advisory hits and whose line is neither ended nor ending. It then sorts the
 * findings by urgency and fills in the summary. next_affected_project walks the finished report,
 * and its cursor holds the position between calls.
 */
#include "security/audit_report.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <utility>

#include "model/activity.hpp"
#include "util/path_text.hpp"

namespace zavlin {
namespace {

// The defaulted <=> orders keys by kind and then version, so before the final sort the findings
// come out in that order.
struct EntryKey {
    RuntimeKind kind;
    Version version;
    friend auto operator<=>(const EntryKey&, const EntryKey&) = default;
};

// What the report gathers about one (kind, version) before judging it.
struct Entry {
    std::vector<AffectedProject> projects;
    // Counts projects worked on within the activity window; inherited counts projects that take
    // the version from the global default.
    std::uint64_t active = 0;
    std::uint64_t inherited = 0;
    // Set only from the installed list, never from projects.
    bool installed = false;
};

// The rules are tried in priority order and the first match wins. For example, an inactive project
// on an ended line with only a high advisory skips the first two rules (both need activity) and
// the third (not critical). It is not EolSoon, so it ends up dormant.
FindingPriority priority_of(const Entry& entry, const std::vector<Advisory>& advisories,
                            Severity highest, const SupportState& support) {
    const bool used_actively = entry.active > 0;
    if (used_actively && !advisories.empty() && highest >= Severity::high)
        return FindingPriority::active_and_vulnerable;
    if (used_actively && support.is<SupportState::Eol>())
        return FindingPriority::active_and_unsupported;
    if (highest == Severity::critical) return FindingPriority::critical_anywhere;
    if (support.is<SupportState::EolSoon>()) return FindingPriority::losing_support_soon;
    return FindingPriority::dormant;
}

// Whether the version deserves a finding at all: some advisory hits it or its line is ending.
bool worth_reporting(const std::vector<Advisory>& advisories, const SupportState& support) {
    return !advisories.empty() || support.is<SupportState::Eol>() ||
           support.is<SupportState::EolSoon>();
}

std::string install_command(RuntimeKind kind, std::string_view version) {
    return fmt::format("zv install {}@{}", runtime_kind_name(kind), version);
}

// Prefers the minimum safe version, then the major-upgrade version. Only when neither exists and
// the line is ending or ended does it fall back to the cycle from latest_current_cycle, using its
// latest release or, failing that, its cycle value.
std::optional<std::string> recommendation_for(const VersionRisk& risk, const SupportState& support,
                                              std::span<const Cycle> cycles, CalendarDate today) {
    if (risk.minimum_safe) return install_command(risk.kind, version_to_string(*risk.minimum_safe));
    if (risk.requires_major_upgrade)
        return install_command(risk.kind, version_to_string(*risk.requires_major_upgrade));
    if (support.is<SupportState::EolSoon>() || support.is<SupportState::Eol>()) {
        if (const Cycle* line = latest_current_cycle(cycles, today))
            return install_command(risk.kind, line->latest.value_or(line->cycle));
    }
    return std::nullopt;
}

}  // namespace

// The dormant case breaks to the final return, so any value not matched above also yields
// "dormant".
std::string_view finding_priority_name(FindingPriority priority) {
    switch (priority) {
        case FindingPriority::active_and_vulnerable:
            return "active-and-vulnerable";
        case FindingPriority::active_and_unsupported:
            return "active-and-unsupported";
        case FindingPriority::critical_anywhere:
            return "critical-anywhere";
        case FindingPriority::losing_support_soon:
            return "losing-support-soon";
        case FindingPriority::dormant:
            break;
    }
    return "dormant";
}

Severity finding_highest_severity(const Finding& finding) {
    return highest_severity(finding.risk.advisories);
}

// Units are truncated. 90 minutes gives "1 hours ago", and 47 hours gives "1 days ago" because
// days are whole hours divided by 24.
std::string data_age_text(std::optional<std::chrono::nanoseconds> age) {
    using namespace std::chrono;
    if (!age) return "never";
    if (*age < seconds(60)) return "just now";
    if (*age < seconds(3600))
        return fmt::format("{} minutes ago", duration_cast<minutes>(*age).count());
    if (*age < seconds(86400))
        return fmt::format("{} hours ago", duration_cast<hours>(*age).count());
    return fmt::format("{} days ago", duration_cast<hours>(*age).count() / 24);
}

AuditReport compose_audit_report(std::span<const ProjectRecord> projects,
                                 std::span<const InstalledPair> installed, const SecurityData& data,
                                 std::int64_t window_days, CalendarDate today) {
    // One entry per (kind, version), installed versions first.
    std::map<EntryKey, Entry> entries;
    // Installed versions get an entry even when no project uses them, so they can still be
    // reported.
    for (const InstalledPair& pair : installed) entries[{pair.kind, pair.version}].installed = true;

    // The projects that resolve to each version. Only declared runtimes count as seen: the
    // resolved records also carry an entry for every undeclared kind.
    std::vector<RuntimeKind> kinds_seen;
    // kinds_seen keeps first-seen order without duplicates and counts declared runtimes even when
    // they did not resolve.
    for (const ProjectRecord& project : projects) {
        const bool active =
            active_within_days(project.git, project.last_modified, today, window_days);
        for (const ProjectRuntime& runtime : project.runtimes) {
            if (runtime.declared &&
                std::find(kinds_seen.begin(), kinds_seen.end(), runtime.kind) == kinds_seen.end())
                kinds_seen.push_back(runtime.kind);
            if (!runtime.resolved) continue;
            const bool inherited = runtime.source_kind == SourceKind::global_default;
            // operator[] creates the entry on first use, so several projects on one version share
            // a single Entry.
            Entry& entry = entries[{runtime.kind, *runtime.resolved}];
            entry.projects.push_back({path_to_text(project.path), project.name, active, inherited});
            if (active) ++entry.active;
            if (inherited) ++entry.inherited;
        }
    }

    // Judge every entry.
    AuditReport report;
    for (auto& [key, entry] : entries) {
        // A kind without a schedule gets an empty cycle span and Unknown support. Only advisories
        // can then make it worth reporting, and no cycle fallback is recommended.
        const Schedule* schedule = eol_cycles_for_kind(data, key.kind);
        const std::span<const Cycle> cycles =
            schedule ? std::span<const Cycle>(schedule->cycles) : std::span<const Cycle>();
        VersionRisk risk{key.kind, key.version,
                         advisories_affecting(data.advisories, key.kind, key.version), std::nullopt,
                         std::nullopt};
        risk.minimum_safe = minimum_safe_version(risk.advisories, key.version);
        // A major upgrade is looked up only when there is no minimum safe version and at least one
        // advisory, so the two are never both set here.
        if (!risk.minimum_safe && !risk.advisories.empty())
            risk.requires_major_upgrade = major_upgrade_version(risk.advisories, key.version);
        const SupportState support = schedule ? support_state_for_version(cycles, key.version.major,
                                                                          key.version.minor, today)
                                              : SupportState(SupportState::Unknown{});
        if (!worth_reporting(risk.advisories, support)) continue;

        Finding finding;
        finding.priority =
            priority_of(entry, risk.advisories, highest_severity(risk.advisories), support);
        finding.kind = key.kind;
        finding.version = key.version;
        finding.support = support;
        // recommendation_for reads risk, so it must run before risk is moved into the finding.
        finding.recommendation = recommendation_for(risk, support, cycles, today);
        finding.risk = std::move(risk);
        // Active projects come first, then by name; ties keep their insertion order, which follows
        // the projects span.
        std::stable_sort(entry.projects.begin(), entry.projects.end(),
                         [](const AffectedProject& a, const AffectedProject& b) {
                             if (a.active != b.active) return a.active;
                             return a.name < b.name;
                         });
        finding.projects = std::move(entry.projects);
        finding.active_projects = entry.active;
        finding.inherited_projects = entry.inherited;
        finding.installed = entry.installed;
        // Only set when a recommendation exists and at least one project inherits this version
        // from the global default.
        finding.also_set_default = finding.recommendation && entry.inherited > 0;
        report.findings.push_back(std::move(finding));
    }

    // Most urgent first.
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const Finding& a, const Finding& b) {
                         if (a.priority != b.priority) return a.priority < b.priority;
                         const Severity sa = finding_highest_severity(a);
                         const Severity sb = finding_highest_severity(b);
                         if (sa != sb) return sa > sb;
                         if (a.active_projects != b.active_projects)
                             return a.active_projects > b.active_projects;
                         if (a.kind != b.kind) return a.kind < b.kind;
                         return a.version < b.version;
                     });

    // The rest of the summary.
    for (RuntimeKind kind : kinds_seen)
        if (kind == RuntimeKind::bun || kind == RuntimeKind::deno)
            report.without_advisory_source.push_back(kind);
    report.projects_examined = projects.size();
    // Counts findings only, so versions judged not worth reporting are left out.
    report.versions_examined = report.findings.size();
    report.data_age = data_age_text(data.age);
    report.data_error = data.data_error;
    return report;
}

// Skips dormant findings entirely, and resets the project index whenever it moves to the next
// finding. After each return the cursor points past the returned project, so repeated calls visit
// each project once. Once the findings are exhausted, every further call returns null.
const AffectedProject* next_affected_project(const AuditReport& report,
                                             AffectedProjectCursor& cursor) {
    while (cursor.finding < report.findings.size()) {
        const Finding& finding = report.findings[cursor.finding];
        if (finding.priority != FindingPriority::dormant &&
            cursor.project < finding.projects.size())
            return &finding.projects[cursor.project++];
        ++cursor.finding;
        cursor.project = 0;
    }
    return nullptr;
}

}  // namespace zavlin
