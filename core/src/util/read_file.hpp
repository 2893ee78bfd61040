#pragma once
// The one routine that reads a whole file into memory, in three shapes: `must_read_file` when a
// missing file is an error, `read_file_if_exists` when it is a normal case, and `read_file` when
// any failure just means "no content".
//
// Whoever placed the file, the read neither blocks nor runs away: the file is opened without
// blocking, links are followed, and only a regular file of at most the limit of its kind is read.
// A named pipe, a device or a socket in its place, or a file over the limit, is refused at once.

#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "util/expected.hpp"
#include "util/io_error.hpp"

namespace zavlin {

// The most bytes read from each kind of file. A larger file is refused, never cut short: no file
// of its kind is that large.
//
// A few short lines a person writes: version pins and one-line pointer files.
inline constexpr std::size_t k_line_file_limit = 64 * 1024;
// A longer text a person or a project keeps: manifests, ignore files, shell configuration.
inline constexpr std::size_t k_document_limit = 8 * 1024 * 1024;
// What a program keeps for itself: JSON stores, downloaded indexes, binary caches.
inline constexpr std::size_t k_store_limit = 64 * 1024 * 1024;

// What a read saw of the file at its path: whether something was there and, if so, its
// modification time and size (following links), as stat would tell.
struct FileSeen {
    bool present = false;
    std::int64_t mtime_seconds = 0;
    std::int64_t mtime_nanoseconds = 0;
    std::uint64_t size = 0;
};

// What a stat of a present file tells of it.
FileSeen file_seen(const struct stat& st);

// The refusal of a file of type `mode` where a regular file was expected: EINVAL with the text
// "not a regular file (a named pipe)" (or a device, a socket).
IoError not_regular_file_error(mode_t mode);

// How the file is opened.
struct FileReadOptions {
    // When false, a symbolic link as the last component fails (ELOOP) instead of being followed.
    bool follow_links = true;
    // The largest file that is read (see the limits above).
    std::size_t max_bytes = k_store_limit;
    // The folder a relative path counts from.
    int dir_fd = AT_FDCWD;
    // When set, receives what the read saw of the file whenever that is certain: the file was
    // opened, or nothing is at the path (ENOENT, ENOTDIR). Left alone after any other failure.
    std::optional<FileSeen>* seen = nullptr;
};

// The file's bytes; the operating-system error otherwise (ENOENT for a missing file, EISDIR for
// a folder in its place), EINVAL with the text "not a regular file (a named pipe)" (or a device,
// a socket) for any other kind of file, EFBIG with the text "larger than 64 KiB" (the limit) for
// a file over `max_bytes`.
Expected<std::string, IoError> must_read_file(const char* path,
                                              const FileReadOptions& options = {});

// The file's bytes; nothing when it does not exist (ENOENT); the error of must_read_file
// otherwise.
Expected<std::optional<std::string>, IoError> read_file_if_exists(
    const char* path, const FileReadOptions& options = {});

// The file's bytes; nothing on any failure.
std::optional<std::string> read_file(const char* path, const FileReadOptions& options = {});

// True for the two refusals of a file that is there but is no file to read: not a regular file
// (nor a folder), or over the limit.
bool is_unfit_file(const IoError& error);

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
