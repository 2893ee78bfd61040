#include "cmd/projects/project_lookup.hpp"

#include "util/path_compare.hpp"
#include "util/path_text.hpp"

namespace zavlin {
namespace fs = std::filesystem;

const ProjectRecord* find_project_by_path(std::span<const ProjectRecord> projects,
                                          const fs::path& folder) {
    for (const ProjectRecord& project : projects) {
        if (same_path(project.path, folder)) return &project;
    }
    return nullptr;
}

ProjectRecord new_project_record(const fs::path& folder) {
    // "/a/b/" has an empty last component in std::filesystem; the name is that of "/a/b".
    const auto components = path_components(folder);
    ProjectRecord record;
    record.path = folder;
    record.name =
        components.empty() ? path_to_text(folder) : path_to_text(fs::path(components.back()));
    return record;
}

}  // namespace zavlin
