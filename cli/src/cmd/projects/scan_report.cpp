/*
 * Turns scanned ProjectRecords into CSV and into the human table. The CSV writes one row per
 * runtime, or one row with empty runtime columns when a project declares none. The table is
 * ordered with projects missing a runtime first, then active ones, then by path. Its rows show
 * node, its source, commit age, the other runtimes and the node_modules size. A summary follows
 * with the project and active counts, the visited directories, the elapsed seconds, and an ok or
 * warning line about missing runtimes.
 */
#include "cmd/projects/scan_report.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "model/activity.hpp"
#include "ui/bytes.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"
#include "ui/table.hpp"
#include "util/path_compare.hpp"
#include "util/path_text.hpp"

namespace zavlin {
namespace {

// Turns days into whole years in the activity cell.
constexpr std::int64_t k_days_per_year = 365;

// Activity weighs both git data and last_modified against the shared activity window.
bool is_active(const ProjectRecord& project, CalendarDate today) {
    return active_within_days(project.git, project.last_modified, today, k_activity_window_days);
}

// Missing means declared but not resolved. A runtime with nothing declared is never missing.
bool is_missing(const ProjectRuntime& runtime) {
    return runtime.declared && !runtime.resolved;
}

const ProjectRuntime* node_entry(const ProjectRecord& project) {
    for (const auto& runtime : project.runtimes)
        if (runtime.kind == RuntimeKind::node) return &runtime;
    return nullptr;
}

std::string node_cell(const ProjectRuntime* node) {
    if (node == nullptr) return dim("\u2014");
    if (node->resolved) return version_to_string(*node->resolved);
    return red(fmt::format("{} \u2717", display_text(node->declared.value_or(""))));
}

// Non-node runtimes are joined by single spaces as kind@version. An unresolved one shows in red as
// kind@declared followed by ✗.
std::string other_runtimes_cell(const ProjectRecord& project) {
    std::string cell;
    for (const auto& runtime : project.runtimes) {
        if (runtime.kind == RuntimeKind::node) continue;
        if (!cell.empty()) cell += ' ';
        const std::string_view kind = runtime_kind_name(runtime.kind);
        if (runtime.resolved)
            cell += fmt::format("{}@{}", kind, version_to_string(*runtime.resolved));
        else
            cell +=
                red(fmt::format("{}@{} \u2717", kind, display_text(runtime.declared.value_or(""))));
    }
    return cell;
}

}  // namespace

std::size_t count_missing_runtimes(std::span<const ProjectRuntime> runtimes) {
    return static_cast<std::size_t>(std::count_if(runtimes.begin(), runtimes.end(), is_missing));
}

// The fields follow the header order, each passed through csv_field. last_commit is empty without
// git data or a commit date, source is empty without a source file, and active is written as true
// or false.
std::string csv_row(const ProjectRecord& project, const ProjectRuntime* runtime, bool active) {
    std::string last_commit;
    if (project.git && project.git->last_commit_date) last_commit = *project.git->last_commit_date;
    std::string kind, declared, resolved, source;
    if (runtime != nullptr) {
        kind = runtime_kind_name(runtime->kind);
        declared = runtime->declared.value_or("");
        if (runtime->resolved) resolved = version_to_string(*runtime->resolved);
        if (runtime->source) source = path_to_text(*runtime->source);
    }
    const std::string values[] = {path_to_text(project.path),
                                  project.name,
                                  kind,
                                  declared,
                                  resolved,
                                  source,
                                  last_commit,
                                  active ? "true" : "false",
                                  std::to_string(project.node_modules_bytes)};
    std::string line;
    for (const std::string& value : values) {
        // Comparing addresses puts a comma before every field but the first.
        if (&value != &values[0]) line += ',';
        line += csv_field(value);
    }
    return line;
}

std::string render_scan_csv(std::span<const ProjectRecord> projects, CalendarDate today) {
    std::string out =
        "path,name,runtime,declared,resolved,source,last_commit,active,node_modules_bytes\n";
    for (const ProjectRecord& project : projects) {
        const bool active = is_active(project, today);
        // A project with no runtimes still gets one row, so no project drops out of the CSV.
        if (project.runtimes.empty()) {
            out += csv_row(project, nullptr, active) + '\n';
            continue;
        }
        for (const ProjectRuntime& runtime : project.runtimes)
            out += csv_row(project, &runtime, active) + '\n';
    }
    return out;
}

// The keys are computed once per project. stable_sort puts missing before not missing, then active
// before inactive, then orders by PathLess. For example, an inactive project missing a runtime
// comes before an active project that misses nothing.
std::vector<const ProjectRecord*> sort_for_table(std::span<const ProjectRecord> projects,
                                                 CalendarDate today) {
    struct Keyed {
        const ProjectRecord* project;
        bool missing;
        bool active;
    };
    std::vector<Keyed> keyed;
    for (const ProjectRecord& project : projects)
        keyed.push_back(
            {&project, count_missing_runtimes(project.runtimes) > 0, is_active(project, today)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.missing != b.missing) return a.missing;
        if (a.active != b.active) return a.active;
        return PathLess{}(a.project->path, b.project->path);
    });
    std::vector<const ProjectRecord*> sorted;
    for (const Keyed& k : keyed) sorted.push_back(k.project);
    return sorted;
}

// Within the activity window the cell is green "Nd ago", up to 365 days it is plain, and beyond
// that it is dimmed whole years. For example, 400 days gives "1y ago" and 730 gives "2y ago".
std::string activity_cell(std::optional<std::int64_t> days) {
    if (!days) return dim("no git");
    if (*days <= k_activity_window_days) return green(fmt::format("{}d ago", *days));
    if (*days <= k_days_per_year) return fmt::format("{}d ago", *days);
    return dim(fmt::format("{}y ago", *days / k_days_per_year));
}

std::vector<std::string> scan_table_row(const ProjectRecord& project, CalendarDate today) {
    const ProjectRuntime* node = node_entry(project);
    std::string source;
    if (node != nullptr && node->source_kind) source = source_kind_label(*node->source_kind);
    return {display_text(project.name),
            node_cell(node),
            std::move(source),
            activity_cell(days_since_last_commit(project.git, today)),
            other_runtimes_cell(project),
            project.node_modules_bytes == 0 ? std::string()
                                            : dim(format_bytes(project.node_modules_bytes))};
}

std::string render_scan_table(std::span<const ProjectRecord> projects,
                              std::span<const std::filesystem::path> roots, CalendarDate today,
                              std::uint64_t visited, std::chrono::nanoseconds elapsed) {
    // With no projects, only the roots are named and no table or summary is printed.
    if (projects.empty()) return fmt::format("No projects found under {}.\n", join_paths(roots));

    std::vector<std::vector<std::string>> rows;
    for (const ProjectRecord* project : sort_for_table(projects, today))
        rows.push_back(scan_table_row(*project, today));
    // Both counts run over all the projects, so they do not depend on the table order.
    const auto active = std::count_if(projects.begin(), projects.end(),
                                      [&](const ProjectRecord& p) { return is_active(p, today); });
    const auto missing = std::count_if(
        projects.begin(), projects.end(),
        [](const ProjectRecord& p) { return count_missing_runtimes(p.runtimes) > 0; });
    const double seconds = std::chrono::duration<double>(elapsed).count();

    std::string out = "\n";
    out += render_table({"project", "node", "source", "activity", "other runtimes", "node_modules"},
                        rows);
    out += "\n";
    out += fmt::format(
        "{} projects, {} active in the last {} days, {} visited directories in {:.2f}s\n",
        bold(std::to_string(projects.size())), active, k_activity_window_days, visited, seconds);
    // The ok line appears only when no project misses a declared runtime; otherwise the warning
    // gives the count.
    if (missing == 0) {
        out += fmt::format("{} every declared runtime is installed.\n", green("ok"));
    } else {
        out += fmt::format(
            "{} {} project(s) declare a runtime that is not installed \u2014 see `zv current` in "
            "one of "
            "them.\n",
            yellow("warning:"), missing);
    }
    out += fmt::format("{}\n", dim("Run `zv audit` for the security picture."));
    return out;
}

}  // namespace zavlin
