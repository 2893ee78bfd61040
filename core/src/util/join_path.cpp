/*
 * Joins a folder's text and a file name into one string without building a path object.
 */
#include "util/join_path.hpp"

namespace zavlin {

std::string join_path_text(std::string_view folder, std::string_view name) {
    // A slash goes in only after a non-empty folder that lacks one: "/a" and "x" give "/a/x",
    // "/a/" gives "/a/x", and "" gives "x".
    const bool needs_slash = !folder.empty() && folder.back() != '/';
    std::string joined;
    joined.reserve(folder.size() + (needs_slash ? 1 : 0) + name.size());
    joined += folder;
    if (needs_slash) joined += '/';
    joined += name;
    return joined;
}

}  // namespace zavlin
