#pragma once
// Absolute paths with every symbolic link resolved.

#include <filesystem>
#include <optional>

#include "util/expected.hpp"
#include "util/io_error.hpp"

namespace zavlin {

// The absolute path of an existing `path` with every symbolic link, "." and ".." resolved (the
// system's realpath); the system's error when a component is missing or not a folder, or the
// path holds a NUL byte.
Expected<std::filesystem::path, IoError> real_path(const std::filesystem::path& path);

// The absolute path of the file open at `fd` (an O_PATH descriptor will do), every symbolic link
// resolved, as the system names it; nothing when the system cannot tell.
std::optional<std::filesystem::path> path_of_open_file(int fd);

}  // namespace zavlin
