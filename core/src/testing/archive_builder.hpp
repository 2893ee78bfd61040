#pragma once
// Release archives made in memory for tests, with libarchive's writer.

#include <string>
#include <vector>

namespace zavlin::testing {

// One entry of an archive: a regular file unless it says otherwise.
struct ArchiveFile {
    enum class Type { file, symlink, hard_link };

    std::string path;
    std::string content;  // a file's data, a symbolic link's target, a hard link's source
    unsigned mode = 0644;
    Type type = Type::file;
};

// The entries as a gzip-compressed tar archive (pax), in order.
std::string tar_gz_bytes(const std::vector<ArchiveFile>& files);
// The entries as a zip archive made on Unix (modes recorded), in order. A zip has no hard links:
// libarchive's writer stores them as files.
std::string zip_bytes(const std::vector<ArchiveFile>& files);

}  // namespace zavlin::testing
