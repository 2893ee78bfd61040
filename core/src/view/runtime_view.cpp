/*
 * Builds the rows of the installed-runtime lists. runtime_views audits installed versions against
 * the cached security data and the resolved projects, counts uses in the stored registry with
 * VersionUses, then walks the sized inventory to fill one row per version. unused_runtime_views
 * walks the same inventory through next_unused_runtime and skips versions that a project uses or a
 * default names. Each load returns its error at once, so one unreadable file fails the whole list.
 */
#include "view/runtime_view.hpp"

#include <algorithm>

#include "model/activity.hpp"
#include "security/audit_report.hpp"
#include "security/cache.hpp"
#include "util/path_text.hpp"
#include "workflow/resolved_projects.hpp"

namespace zavlin {
namespace {

// The project's first runtime entry of `kind`, or null.
const ProjectRuntime* find_project_runtime(const ProjectRecord& project, RuntimeKind kind) {
    const auto found =
        std::find_if(project.runtimes.begin(), project.runtimes.end(),
                     [&](const ProjectRuntime& runtime) { return runtime.kind == kind; });
    return found == project.runtimes.end() ? nullptr : &*found;
}

}  // namespace

// Only a project's first entry of each kind counts, and only when it is resolved, so a project
// adds at most one use per kind. Two projects resolving node 20.18.0 give that pair a count of 2.
VersionUses::VersionUses(const ProjectRegistry& registry) {
    for (const ProjectRecord& project : registry.projects) {
        for (RuntimeKind kind : k_all_kinds) {
            const ProjectRuntime* runtime = find_project_runtime(project, kind);
            if (runtime && runtime->resolved) ++m_counts[{kind, *runtime->resolved}];
        }
    }
}

std::uint64_t VersionUses::count(RuntimeKind kind, const Version& version) const {
    const auto found = m_counts.find({kind, version});
    // A pair that no project resolves to counts 0; there is no error.
    return found == m_counts.end() ? 0 : found->second;
}

Result<std::vector<RuntimeView>> runtime_views(const CoreContext& context) {
    return runtime_views(context, today_utc());
}

Result<std::vector<RuntimeView>> runtime_views(const CoreContext& context, CalendarDate today) {
    // The findings from the cache as it is, however old.
    auto installed = list_all_installed(context.home);
    if (!installed) return std::move(installed).error();
    auto data = load_security_data(context.home);
    if (!data) return std::move(data).error();
    auto resolved = load_resolved_projects(context);
    if (!resolved) return std::move(resolved).error();
    // The audit takes bare (kind, version) pairs, so the installed list is reduced to those.
    std::vector<InstalledPair> pairs;
    for (const InstalledRuntime& runtime : *installed)
        pairs.push_back({runtime.kind, runtime.version});
    const AuditReport report =
        compose_audit_report(*resolved, pairs, *data, k_activity_window_days, today);

    // The projects as stored, for the use counts.
    auto registry = load_registry(context.home);
    if (!registry) return std::move(registry).error();
    // Uses come from the registry as stored, not from the freshly resolved projects the audit
    // used. A project stored as node 20.18.0 counts for 20.18.0 even when its folder now asks for
    // 22.
    const VersionUses uses(*registry);

    // One view per installed version, sizes measured.
    auto sized = list_installed_with_sizes(context.home);
    // The inventory is read a second time, with sizes, and this listing alone decides which rows
    // exist and their order.
    if (!sized) return std::move(sized).error();
    std::vector<RuntimeView> views;
    views.reserve(sized->size());
    for (const InstalledRuntime& runtime : *sized) {
        RuntimeView view;
        view.runtime = std::string(runtime_kind_name(runtime.kind));
        view.version = version_to_string(runtime.version);
        view.path = path_to_text(runtime.dir);
        // An unmeasured size shows as 0.
        view.size_bytes = runtime.disk_bytes.value_or(0);
        // Without metadata, arch and lts stay absent and rosetta stays false.
        if (runtime.metadata) {
            view.arch = std::string(arch_display_name(runtime.metadata->arch));
            view.rosetta = runtime.metadata->rosetta;
            view.lts = runtime.metadata->lts.named;
        }
        // The default check is given the version's text; in the tests a bun default of "1" does
        // not mark 1.1.0.
        view.is_default =
            is_configured_default(context.config.defaults, runtime.kind, view.version);
        view.used_by = uses.count(runtime.kind, runtime.version);
        // These values stand when no finding matches. The first finding of the same kind and
        // version replaces both, and the scan stops there, so any later duplicate is ignored.
        view.support = "current";
        view.severity = std::string(severity_name(Severity::unknown));
        for (const Finding& finding : report.findings) {
            if (finding.kind != runtime.kind || finding.version != runtime.version) continue;
            view.support = std::string(support_state_name(finding.support));
            view.severity = std::string(severity_name(finding_highest_severity(finding)));
            break;
        }
        views.push_back(std::move(view));
    }
    return views;
}

Result<std::vector<UnusedRuntimeView>> unused_runtime_views(const CoreContext& context) {
    auto registry = load_registry(context.home);
    if (!registry) return std::move(registry).error();
    auto sized = list_installed_with_sizes(context.home);
    if (!sized) return std::move(sized).error();
    const VersionUses uses(*registry);
    std::vector<UnusedRuntimeView> rows;
    // A cursor that next_unused_runtime advances; each call returns one row or nothing at the end.
    std::size_t position = 0;
    while (auto row = next_unused_runtime(*sized, position, uses, context.config))
        rows.push_back(std::move(*row));
    return rows;
}

std::optional<UnusedRuntimeView> next_unused_runtime(std::span<const InstalledRuntime> installed,
                                                     std::size_t& position, const VersionUses& uses,
                                                     const Config& config) {
    while (position < installed.size()) {
        // position advances before the checks, so a skipped version is never looked at again.
        const InstalledRuntime& runtime = installed[position++];
        const std::string version = version_to_string(runtime.version);
        // A version is listed only when no project uses it and it is not the configured default;
        // either one alone skips it.
        if (uses.count(runtime.kind, runtime.version) > 0) continue;
        if (is_configured_default(config.defaults, runtime.kind, version)) continue;
        return UnusedRuntimeView{std::string(runtime_kind_name(runtime.kind)), version,
                                 runtime.disk_bytes.value_or(0), path_to_text(runtime.dir)};
    }
    return std::nullopt;
}

}  // namespace zavlin
