#include "workflow/scan_merge.hpp"

#include <string>
#include <unordered_map>

#include "util/path_compare.hpp"
#include "util/text_hash.hpp"

namespace zavlin {
namespace {

// Each record's position by the normal text of its path; the first of repeated paths.
using PathPositions = std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>>;

PathPositions positions_by_path(std::span<const ProjectRecord> records) {
    PathPositions positions;
    positions.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        positions.try_emplace(normal_path_text(records[i].path.native()), i);
    return positions;
}

}  // namespace

void merge_scan_results(ProjectRegistry& stored, std::span<const ProjectRecord> before,
                        std::span<const ProjectRecord> found, const PathSet& unread) {
    const PathPositions found_at = positions_by_path(found);
    const PathPositions before_at = positions_by_path(before);
    const PathSet ignored(stored.ignored);
    std::vector<char> placed(found.size());

    // The stored projects in their order: replaced by what the scan found, kept when another
    // command touched them meanwhile or the scan could not look for them, else dropped.
    std::vector<ProjectRecord> merged;
    merged.reserve(stored.projects.size() + found.size());
    for (ProjectRecord& old : stored.projects) {
        const std::string key = normal_path_text(old.path.native());
        if (const auto hit = found_at.find(key); hit != found_at.end()) {
            // A path stored twice is replaced once, and an ignored one not at all: the other
            // records stay as they are.
            if (placed[hit->second] || ignored.covers(old.path)) {
                merged.push_back(std::move(old));
                continue;
            }
            placed[hit->second] = 1;
            ProjectRecord record = found[hit->second];
            record.pinned = record.pinned || old.pinned;
            merged.push_back(std::move(record));
            continue;
        }
        const auto was = before_at.find(key);
        const bool touched_meanwhile = was == before_at.end() || before[was->second] != old;
        if (touched_meanwhile || unread.covers(old.path)) merged.push_back(std::move(old));
    }

    // The new projects, unless a folder holding them is ignored (maybe since the walk began).
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (!placed[i] && !ignored.covers(found[i].path)) merged.push_back(found[i]);
    }

    sort_projects_by_path(merged);
    stored.projects = std::move(merged);
}

}  // namespace zavlin
