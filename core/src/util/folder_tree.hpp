#pragma once
// Walking a folder tree of any depth through open folders.
//
// Every call is made relative to an open folder (openat, fstatat, readlinkat, unlinkat...), so no
// path longer than the system's limit is ever formed however deep the tree is. The walk is
// iterative (no recursion) and keeps at most k_tree_open_folders folders open (one more while it
// lists a folder): the descriptors of outer folders are closed on the way down and reopened
// through ".." on the way back, checked to be the same folder. Symbolic links are reported,
// never followed.

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

#include "util/expected.hpp"
#include "util/file_descriptor.hpp"
#include "util/io_error.hpp"

namespace zavlin {

// How many folder descriptors one walk holds at the most.
inline constexpr std::size_t k_tree_open_folders = 32;

// One entry below the walk's root.
struct TreeEntry {
    int folder = -1;  // the open folder that holds the entry, for the *at() calls
    const std::string& name;
    const struct stat& status;             // the entry's own status, never following a link
    std::span<const std::string> folders;  // the names leading from the root to `folder`

    // How many folders lie between the root and the entry: 0 for the root's own entries.
    std::size_t depth() const { return folders.size(); }
    // The entry's path below the root (for messages; never long enough to matter to them).
    std::filesystem::path relative_path() const;
};

// What the walk does after a visit.
enum class TreeStep {
    next,  // go on; a folder is entered
    skip,  // go on without entering this folder
    stop,  // end the walk now
};

class TreeVisitor {
public:
    virtual ~TreeVisitor() = default;
    // Every entry below the root, a folder before what it holds. An error ends the walk.
    virtual Expected<TreeStep, IoError> visit(const TreeEntry& entry) = 0;
    // A folder once everything in it was visited (never for a skipped folder, nor after a stop);
    // `entry.folder` is still open. An error ends the walk.
    virtual Expected<void, IoError> leave(const TreeEntry&) { return {}; }
};

// Walks everything below the folder open at `root` (the walk takes the descriptor over);
// `root_path` only names places in errors. An entry that vanishes meanwhile is passed over.
// Returns false when the visitor stopped the walk, true when it went through; on failure the
// error and the path of the folder or entry concerned (a folder that changed under the walk is
// ESTALE).
Expected<bool, PathIoError> walk_folder_tree(FileDescriptor root,
                                             const std::filesystem::path& root_path,
                                             TreeVisitor& visitor);

}  // namespace zavlin
