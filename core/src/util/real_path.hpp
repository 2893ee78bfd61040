#pragma once
// Absolute paths with every symbolic link resolved.

#include <filesystem>

#include "util/expected.hpp"
#include "util/file_descriptor.hpp"
#include "util/io_error.hpp"

namespace zavlin {

// The absolute path of an existing `path` with every symbolic link, "." and ".." resolved (the
// system's realpath); the system's error when a component is missing or not a folder, or the
// path holds a NUL byte.
Expected<std::filesystem::path, IoError> real_path(const std::filesystem::path& path);

// real_path(path); when the system named the file through a descriptor opened on it (O_PATH), that
// descriptor is handed over in `opened`, so that the caller can reach the file's neighbours by
// name without walking the path again. `opened` is left closed otherwise.
Expected<std::filesystem::path, IoError> real_path(const std::filesystem::path& path,
                                                   FileDescriptor& opened);

}  // namespace zavlin
