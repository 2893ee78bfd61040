#pragma once
// Unpacking a verified release archive into the version folder being staged.

#include <cstddef>
#include <filesystem>

#include "error/core_error.hpp"
#include "install/archive_format.hpp"
#include "install/entry_path.hpp"

namespace zavlin {

// Unpacks `archive` into the existing folder `destination`, dropping the first
// `strip_components` components of every entry path. Entries are only ever created inside
// `destination`, and no symbolic link in it leads out of it, wherever the archive placed it;
// tar entries with absolute or ".." paths are skipped. Errors: CoreError::Io
// (opening the archive, writing a file, folder, link or permission, naming the path) and
// CoreError::Archive (xz archives, corrupt data, unsafe entries) naming the archive, and
// interrupted_error() when a signal asks the program to end. On error the destination holds a
// partial result, which the caller removes.
Result<void> unpack_archive(const std::filesystem::path& archive,
                            const std::filesystem::path& destination, ArchiveFormat format,
                            std::size_t strip_components);

}  // namespace zavlin
