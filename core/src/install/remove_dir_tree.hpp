#pragma once
// Removing an installed version, or the leftovers of one, from the disk.

#include <filesystem>

#include "error/core_error.hpp"

namespace zavlin {

// Removes `path` and everything below it; symbolic links inside are removed, never followed.
// A path that does not exist counts as success; any other failure is CoreError::Io naming
// `path`.
Result<void> remove_dir_tree(const std::filesystem::path& path);

}  // namespace zavlin
