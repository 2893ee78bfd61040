#pragma once
// The entry names of an update archive, checked before anything of it is unpacked.

#include <filesystem>

#include "error/core_error.hpp"

namespace zavlin {

// Reads every entry name of the gzip-compressed tar `archive`. CoreError::Archive "entry {} has
// an unsafe path" for the first name that is absolute or has a ".." component (the unpacker
// would drop it, and an app release has none), the reader's errors, and interrupted_error() once
// the program is asked to end (util/interrupt_scope.hpp).
Result<void> check_archive_paths(const std::filesystem::path& archive);

}  // namespace zavlin
