#pragma once
// Removing an installed version, or the leftovers of one, from the disk.

#include <filesystem>

#include "error/core_error.hpp"

namespace zavlin {

// Removes `path` and everything below it, however deep; symbolic links inside are removed,
// never followed, and a link named `path` is removed itself. A path that does not exist counts
// as success, as do entries that vanish meanwhile; any other failure is CoreError::Io naming
// `path`.
Result<void> remove_dir_tree(const std::filesystem::path& path);

}  // namespace zavlin
