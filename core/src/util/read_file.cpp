#include "util/read_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "util/file_descriptor.hpp"

namespace zavlin {
namespace {

// What stands where a regular file was expected.
const char* file_type_name(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "an unknown kind of file";
}

// "64 KiB", "8 MiB", or a count of bytes.
std::string size_text(std::size_t bytes) {
    constexpr std::size_t k_kib = 1024;
    if (bytes >= k_kib * k_kib && bytes % (k_kib * k_kib) == 0)
        return std::to_string(bytes / (k_kib * k_kib)) + " MiB";
    if (bytes >= k_kib && bytes % k_kib == 0) return std::to_string(bytes / k_kib) + " KiB";
    return std::to_string(bytes) + " bytes";
}

IoError too_large(std::size_t limit) {
    return IoError{std::make_error_code(std::errc::file_too_large),
                   "larger than " + size_text(limit)};
}

}  // namespace

IoError not_regular_file_error(mode_t mode) {
    return IoError{std::make_error_code(std::errc::invalid_argument),
                   std::string("not a regular file (") + file_type_name(mode) + ")"};
}

FileSeen file_seen(const struct stat& st) {
    return FileSeen{true, st.st_mtim.tv_sec, st.st_mtim.tv_nsec,
                    static_cast<std::uint64_t>(st.st_size)};
}

Expected<std::string, IoError> must_read_file(const char* path, const FileReadOptions& options) {
    // Opening never waits: a named pipe opens at once (and is refused below), and no terminal
    // becomes this process's controlling one.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (!options.follow_links) flags |= O_NOFOLLOW;
    FileDescriptor fd;
    do {
        fd = FileDescriptor(::openat(options.dir_fd, path, flags));
    } while (!fd.valid() && errno == EINTR);
    if (!fd.valid()) {
        const int error = errno;
        if (options.seen != nullptr && (error == ENOENT || error == ENOTDIR))
            *options.seen = FileSeen{};
        return IoError::from_errno(error);
    }

    // Only a regular file is read, so nothing is ever read from a pipe or a device; O_NONBLOCK
    // does not change how a regular file reads.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return IoError::from_errno(errno);
    if (options.seen != nullptr) *options.seen = file_seen(st);
    if (S_ISDIR(st.st_mode)) return IoError::from_errno(EISDIR);
    if (!S_ISREG(st.st_mode)) return not_regular_file_error(st.st_mode);
    const std::size_t limit = options.max_bytes;
    if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > limit) return too_large(limit);

    // The size, when known, lets the common case finish in one read: a read that ends exactly at
    // that size, short of the byte of room past it, has met the end. The loop still copes with a
    // file that grows or shrinks meanwhile, or reports no size until read (as /proc files do),
    // and stops one byte past the limit.
    const std::size_t cap = limit + 1;
    std::string bytes;
    bytes.resize(
        std::min(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 64 * 1024, cap));
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() >= cap) return too_large(limit);
            bytes.resize(std::min(bytes.size() * 2, cap));
        }
        const ssize_t count = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (count < 0) {
            if (errno == EINTR) continue;
            return IoError::from_errno(errno);
        }
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
        if (st.st_size > 0 && filled == static_cast<std::size_t>(st.st_size) &&
            filled < bytes.size())
            break;
    }
    bytes.resize(filled);
    return bytes;
}

Expected<std::optional<std::string>, IoError> read_file_if_exists(const char* path,
                                                                  const FileReadOptions& options) {
    auto bytes = must_read_file(path, options);
    if (bytes) return std::optional<std::string>(std::move(*bytes));
    if (bytes.error().code == std::errc::no_such_file_or_directory)
        return std::optional<std::string>();
    return std::move(bytes).error();
}

std::optional<std::string> read_file(const char* path, const FileReadOptions& options) {
    auto bytes = must_read_file(path, options);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

bool is_unfit_file(const IoError& error) {
    return error.code == std::errc::invalid_argument || error.code == std::errc::file_too_large;
}

}  // namespace zavlin
