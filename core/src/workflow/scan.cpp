#include "workflow/scan.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>

#include "error/try.hpp"
#include "model/installed.hpp"
#include "util/path_compare.hpp"
#include "util/path_text.hpp"
#include "util/time.hpp"
#include "workflow/project_inspect.hpp"
#include "workflow/project_nesting.hpp"
#include "workflow/project_walk.hpp"
#include "workflow/rehash.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

bool is_folder(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

WalkOptions walk_options(const ScanOptions& options, std::vector<fs::path> excludes) {
    WalkOptions walk;
    walk.max_depth = options.max_depth;
    walk.follow_links = options.follow_links;
    walk.hidden = options.hidden;
    walk.dot_ignore = true;
    walk.git_ignore = options.ignore_files;
    walk.excludes = std::move(excludes);
    return walk;
}

// The registered projects become the found ones; pins of projects found again survive. A folder
// ignored while the scan was walking stays ignored: its projects are not brought back.
void merge_found(ProjectRegistry& registry, const std::vector<ProjectRecord>& records) {
    std::erase_if(registry.projects, [&](const ProjectRecord& old) {
        return std::none_of(records.begin(), records.end(), [&](const ProjectRecord& found) {
            return same_path(found.path, old.path);
        });
    });
    for (const ProjectRecord& record : records) {
        if (!is_ignored(registry, record.path)) upsert_project(registry.projects, record);
    }
    prune_missing_projects(registry);
}

}  // namespace

Result<ScanOutcome> scan_projects(const CoreContext& context, const std::vector<fs::path>& roots,
                                  const ScanOptions& options) {
    // The installed versions and the resolver every project is resolved with.
    auto index = build_installed_index(context.home);
    if (!index) return std::move(index).error();
    const DirResolver resolver(context.user_home, *index, context.config.defaults);

    // The registry, and its ignore list added to the excludes.
    auto registry = load_registry(context.home);
    if (!registry) return std::move(registry).error();
    std::vector<fs::path> excludes = options.excludes;
    excludes.insert(excludes.end(), registry->ignored.begin(), registry->ignored.end());

    // The first root must be a folder; the others may yield nothing.
    const auto start = std::chrono::steady_clock::now();
    if (roots.empty() || !is_folder(roots.front())) {
        return CoreError::ScanFailed{
            fmt::format("{} is not a directory", roots.empty() ? "" : path_to_text(roots.front()))};
    }

    // Walk, resolve nesting, inspect. A failed worker fails the scan before anything is
    // written: the registry is never replaced by a partial list.
    auto walk = walk_projects(roots, walk_options(options, std::move(excludes)));
    if (!walk) return std::move(walk).error();
    const std::vector<FoundProject> kept = resolve_nesting(std::move(walk->found));
    auto records = inspect_projects_parallel(kept, resolver, options.sizes);
    if (!records) return std::move(records).error();
    std::stable_sort(
        records->begin(), records->end(),
        [](const ProjectRecord& a, const ProjectRecord& b) { return PathLess{}(a.path, b.path); });

    // The time taken, before anything is written.
    ScanOutcome outcome;
    outcome.elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now() - start);
    outcome.visited = walk->visited;

    // Replace the registered projects and record the scan, on projects.json as it stands now
    // (under its lock): a pin or an ignore that finished during the walk is kept.
    ZV_TRY(update_registry(context.home, [&](ProjectRegistry& stored) -> Result<SaveChoice> {
        merge_found(stored, *records);
        stored.scanned_at = format_rfc3339_utc(system_now()).value_or("");
        stored.scan_roots = roots;
        return SaveChoice::save;
    }));

    // The cache follows the new registry.
    ZV_TRY(rebuild_shim_db(context));

    outcome.projects = std::move(*records);
    return outcome;
}

}  // namespace zavlin
