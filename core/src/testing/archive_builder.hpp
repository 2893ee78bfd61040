#pragma once
// Release archives made in memory for tests, with libarchive's writer.

#include <string>
#include <vector>

namespace zavlin::testing {

// One regular file of an archive.
struct ArchiveFile {
    std::string path;
    std::string content;
    unsigned mode = 0644;
};

// The files as a gzip-compressed tar archive (pax), in order.
std::string tar_gz_bytes(const std::vector<ArchiveFile>& files);
// The files as a zip archive made on Unix (modes recorded), in order.
std::string zip_bytes(const std::vector<ArchiveFile>& files);

}  // namespace zavlin::testing
