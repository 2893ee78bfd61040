#pragma once
// Removing an installed version, or the leftovers of one, from the disk.

#include <filesystem>

#include "error/core_error.hpp"

namespace zavlin {

// How far a removal got.
enum class TreeRemoval {
    done,     // the tree is gone (or was never there)
    stopped,  // the program began to end first: what was not yet removed is still there
};

// Removes `path` and everything below it, however deep; symbolic links inside are removed,
// never followed, and a link named `path` is removed itself. A path that does not exist counts
// as done, as do entries that vanish meanwhile. Once the program is ending (ending_requested:
// the desktop app's Quit) while entries are left, it stops before the next one, so that a big
// tree never holds up the program's end; an empty folder is removed all the same. Any other
// failure is CoreError::Io naming `path`.
Result<TreeRemoval> remove_dir_tree(const std::filesystem::path& path);

}  // namespace zavlin
