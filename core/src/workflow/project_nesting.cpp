#include "workflow/project_nesting.hpp"

#include <algorithm>

#include "util/path_compare.hpp"
#include "util/path_set.hpp"

namespace zavlin {

std::vector<FoundProject> resolve_nesting(std::vector<FoundProject> found) {
    std::stable_sort(found.begin(), found.end(), [](const FoundProject& a, const FoundProject& b) {
        return PathLess{}(a.path, b.path);
    });

    std::vector<FoundProject> kept;
    PathSet listed;  // the members of the last kept project, once it has a project below it
    bool listed_filled = false;
    for (FoundProject& project : found) {
        if (!kept.empty() && same_path(kept.back().path, project.path)) continue;
        // Kept projects never lie inside one another, and in path order every folder between a
        // project and a folder below it lies below that project too: so the only kept project
        // that can enclose this one is the last one kept.
        if (!kept.empty() && path_is_strictly_below(project.path, kept.back().path)) {
            FoundProject& root = kept.back();
            if (root.members.empty()) continue;
            if (!listed_filled) {
                listed = PathSet(root.members);
                listed_filled = true;
            }
            if (listed.contains(project.path)) continue;
            listed.insert(project.path);
            root.members.push_back(project.path);
            continue;
        }
        kept.push_back(std::move(project));
        listed_filled = false;
    }
    return kept;
}

}  // namespace zavlin
