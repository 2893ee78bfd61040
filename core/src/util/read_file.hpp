#pragma once
// The one routine that reads a whole file into memory, in three shapes: `must_read_file` when a
// missing file is an error, `read_file_if_exists` when it is a normal case, and `read_file` when
// any failure just means "no content".

#include <fcntl.h>

#include <filesystem>
#include <optional>
#include <string>

#include "util/expected.hpp"
#include "util/io_error.hpp"

namespace zavlin {

// How the file is opened.
struct FileReadOptions {
    // When false, a symbolic link as the last component fails (ELOOP) instead of being followed.
    bool follow_links = true;
    // When true, anything but a regular file fails (EINVAL). The file is then opened without
    // blocking, so a FIFO in its place cannot stall the reader.
    bool regular_only = false;
    // The folder a relative path counts from.
    int dir_fd = AT_FDCWD;
};

// The file's bytes; the operating-system error otherwise (ENOENT for a missing file, EISDIR for
// a folder in its place).
Expected<std::string, IoError> must_read_file(const char* path,
                                              const FileReadOptions& options = {});

// The file's bytes; nothing when it does not exist (ENOENT); the operating-system error otherwise.
Expected<std::optional<std::string>, IoError> read_file_if_exists(
    const char* path, const FileReadOptions& options = {});

// The file's bytes; nothing on any failure.
std::optional<std::string> read_file(const char* path, const FileReadOptions& options = {});

// The same for a path object. (The launcher passes plain texts: std::filesystem::path would pull
// the library's locale machinery into its static binary.)
inline Expected<std::string, IoError> must_read_file(const std::filesystem::path& path,
                                                     const FileReadOptions& options = {}) {
    return must_read_file(path.c_str(), options);
}
inline Expected<std::optional<std::string>, IoError> read_file_if_exists(
    const std::filesystem::path& path, const FileReadOptions& options = {}) {
    return read_file_if_exists(path.c_str(), options);
}
inline std::optional<std::string> read_file(const std::filesystem::path& path,
                                            const FileReadOptions& options = {}) {
    return read_file(path.c_str(), options);
}

}  // namespace zavlin
