#pragma once
// The per-format entry loops behind unpack_archive, and what they share.

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "error/core_error.hpp"
#include "install/archive_reader.hpp"
#include "install/staging_tree.hpp"

namespace zavlin {

Result<void> unpack_tar_gz(ArchiveReader& reader, StagingTree& tree,
                           const std::filesystem::path& archive, std::size_t strip_components);
Result<void> unpack_zip(ArchiveReader& reader, StagingTree& tree,
                        const std::filesystem::path& archive, std::size_t strip_components);

// Copies the current entry's data into `file` through a buffer of `buffer_size` bytes. Decoding
// failures are CoreError::Archive, write failures CoreError::Io naming `target`.
Result<void> copy_entry_data(ArchiveReader& reader, int file, const std::filesystem::path& target,
                             std::size_t buffer_size);
// Writes all of `bytes` to `file`; CoreError::Io naming `target` on failure.
Result<void> write_whole(int file, std::string_view bytes, const std::filesystem::path& target);

}  // namespace zavlin
