/*
 * Loads the registry and the installed inventory, then resolves every registered project afresh.
 * Each project's runtimes are replaced in memory only. The first failure stops the loop and is
 * returned.
 */
#include "workflow/resolved_projects.hpp"

#include "model/dir_resolution.hpp"
#include "model/installed.hpp"

namespace zavlin {

Result<std::vector<ProjectRecord>> load_resolved_projects(const CoreContext& context) {
    auto registry = load_registry(context.home);
    if (!registry) return std::move(registry).error();
    auto index = build_installed_index(context.home);
    if (!index) return std::move(index).error();
    const DirResolver resolver(context.user_home, *index, context.config.defaults);
    // One cache across all projects, so a version file in a shared outer folder is read once.
    VersionFileCache version_files;  // the projects share their outer folders
    for (ProjectRecord& project : registry->projects) {
        auto resolution = resolve_dir_runtimes(resolver, project.path, version_files);
        if (!resolution) return std::move(resolution).error();
        // Cleared first so the stored runtimes never mix with the new ones.
        project.runtimes.clear();
        for (const KindResolution& kind : resolution->runtimes)
            project.runtimes.push_back(project_runtime_from(kind));
    }
    return std::move(registry->projects);
}

}  // namespace zavlin
