#pragma once
// GitInfo: what a project's registry record remembers of its git working tree.

#include <optional>
#include <string>

namespace zavlin {

// Each field is absent when git could not tell it. `last_commit_date` is YYYY-MM-DD in UTC.
struct GitInfo {
    std::optional<std::string> remote;
    std::optional<std::string> branch;
    std::optional<std::string> last_commit_date;
    std::optional<std::string> last_commit_subject;
    std::optional<std::string> last_commit_author;

    bool operator==(const GitInfo&) const = default;
};

}  // namespace zavlin
