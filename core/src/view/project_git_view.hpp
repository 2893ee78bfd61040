#pragma once
// ProjectGitView: the git summary of one project as both front ends show it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "model/git_info.hpp"
#include "util/time.hpp"

namespace zavlin {

// Fields in the order they are shown and serialized.
struct ProjectGitView {
    std::optional<std::string> branch;
    std::optional<std::string> remote;
    std::optional<std::string> last_commit;
    std::optional<std::string> last_commit_subject;
    std::optional<std::string> last_commit_author;
    std::optional<std::int64_t> days_since_commit;
    bool active = false;

    bool operator==(const ProjectGitView&) const = default;
};

// The view of a project's git details and last-modified date on `today`: the texts copied from
// `git` (all absent without it), the days since the last commit, and activity over 90 days.
ProjectGitView build_project_git_view(const std::optional<GitInfo>& git,
                                      const std::optional<std::string>& last_modified,
                                      CalendarDate today);

}  // namespace zavlin
