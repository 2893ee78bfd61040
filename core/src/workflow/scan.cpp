#include "workflow/scan.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include "error/try.hpp"
#include "model/installed.hpp"
#include "util/path_set.hpp"
#include "util/path_text.hpp"
#include "util/time.hpp"
#include "util/utf8.hpp"
#include "workflow/project_inspect.hpp"
#include "workflow/project_nesting.hpp"
#include "workflow/rehash.hpp"
#include "workflow/scan_merge.hpp"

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

// Leaves out the projects that cannot be registered (their path is not valid UTF-8) and returns
// their paths.
std::vector<fs::path> take_unnameable(std::vector<FoundProject>& projects) {
    std::vector<fs::path> taken;
    std::erase_if(projects, [&](FoundProject& project) {
        if (is_registrable(project.path)) return false;
        taken.push_back(std::move(project.path));
        return true;
    });
    return taken;
}

// The walk's unread folders joined by the project folders the inspection left unread (added to
// `covered` as well), as outermost_unread gives them.
std::vector<UnreadFolder> joined_unread(std::vector<UnreadFolder> walked,
                                        std::vector<UnreadFolder> inspected, PathSet& covered) {
    if (inspected.empty()) return walked;
    for (UnreadFolder& folder : inspected) {
        covered.insert(folder.path);
        walked.push_back(std::move(folder));
    }
    return outermost_unread(std::move(walked));
}

}  // namespace

std::string skipped_project_warning(const fs::path& project) {
    return fmt::format("{} was not registered: its path is not valid UTF-8",
                       terminal_escaped(project.native()));
}

std::string unread_folder_warning(const UnreadFolder& folder) {
    return fmt::format("could not read {}: {}; the projects registered below it were kept",
                       terminal_escaped(folder.path.native()), terminal_escaped(folder.reason));
}

Result<ScanOutcome> scan_projects(const CoreContext& context, const std::vector<fs::path>& roots,
                                  const ScanOptions& options) {
    return scan_projects(context, roots, options, {});
}

Result<ScanOutcome> scan_projects(const CoreContext& context, const std::vector<fs::path>& roots,
                                  const ScanOptions& options, const ScanInterlude& before_write) {
    // The installed versions and the resolver every project is resolved with.
    auto index = build_installed_index(context.home);
    if (!index) return std::move(index).error();
    const DirResolver resolver(context.user_home, *index, context.config.defaults);

    // The registry as the walk begins, and its ignore list added to the excludes.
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
    // written: the registry is never replaced by a partial list. The records come in the kept
    // projects' order, which is by path.
    auto walk = walk_projects(roots, walk_options(options, std::move(excludes)));
    if (!walk) return std::move(walk).error();
    std::vector<FoundProject> kept = resolve_nesting(std::move(walk->found));
    // What lies at or below a folder that could not be read is incomplete: it is not registered
    // anew, and the merge keeps the projects registered there.
    PathSet unread;
    for (const UnreadFolder& folder : walk->unread) unread.insert(folder.path);
    std::erase_if(kept, [&](const FoundProject& project) { return unread.covers(project.path); });
    ScanOutcome outcome;
    outcome.skipped = take_unnameable(kept);
    auto inspection = inspect_projects_parallel(kept, resolver, options.sizes);
    if (!inspection) return std::move(inspection).error();
    // A project whose version files could not be read is unread like a folder the walk could not
    // read, and so are the projects below it.
    auto& records = inspection->records;
    outcome.unread = joined_unread(std::move(walk->unread), std::move(inspection->unread), unread);
    std::erase_if(records, [&](const ProjectRecord& record) { return unread.covers(record.path); });

    // The time taken, before anything is written.
    outcome.elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now() - start);
    outcome.visited = walk->visited;
    if (before_write) before_write();

    // Replace the registered projects and record the scan, on projects.json as it stands now
    // (under its lock, held for this step only): a pin, an ignore or a registration that
    // finished during the walk is kept.
    auto saved = update_registry(context.home, [&](ProjectRegistry& stored) -> Result<SaveChoice> {
        merge_scan_results(stored, registry->projects, records, unread);
        prune_missing_projects(stored);
        stored.scanned_at = format_rfc3339_utc(system_now()).value_or("");
        stored.scan_roots = roots;
        return SaveChoice::save;
    });
    if (!saved) return std::move(saved).error();

    // The cache follows the new registry.
    ZV_TRY(rebuild_shim_db(context));

    // The records the registry took: not those ignored meanwhile, nor those gone since the walk.
    PathSet registered;
    for (const ProjectRecord& project : saved->projects) registered.insert(project.path);
    std::erase_if(records,
                  [&](const ProjectRecord& record) { return !registered.contains(record.path); });
    outcome.projects = std::move(records);
    return outcome;
}

}  // namespace zavlin
