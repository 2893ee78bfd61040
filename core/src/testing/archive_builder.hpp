#pragma once
// Release archives made in memory for tests, with libarchive's writer.

#include <cstdint>
#include <string>
#include <vector>

namespace zavlin::test_support {

// The modification time of every entry.
inline constexpr std::int64_t k_archive_mtime = 1'700'000'000;

// One entry of an archive: a regular file unless it says otherwise.
struct ArchiveFile {
    enum class Type { file, folder, symlink, hard_link };

    std::string path;
    std::string content;  // a file's data, a symbolic link's target, a hard link's source
    unsigned mode = 0644;
    Type type = Type::file;
};

// The entries as a gzip-compressed tar archive (pax), in order.
std::string tar_gz_bytes(const std::vector<ArchiveFile>& files);
// The entries as a zip archive made on Unix (modes recorded), in order; with a passphrase the
// entries are encrypted. A zip has no hard links: libarchive's writer stores them as files.
std::string zip_bytes(const std::vector<ArchiveFile>& files, const std::string& passphrase = {});

}  // namespace zavlin::test_support
