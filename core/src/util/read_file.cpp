#include "util/read_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/file_descriptor.hpp"

namespace zavlin {

Expected<std::string, IoError> must_read_file(const char* path, const FileReadOptions& options) {
    int flags = O_RDONLY | O_CLOEXEC;
    if (!options.follow_links) flags |= O_NOFOLLOW;
    if (options.regular_only) flags |= O_NONBLOCK;
    FileDescriptor fd;
    do {
        fd = FileDescriptor(::openat(options.dir_fd, path, flags));
    } while (!fd.valid() && errno == EINTR);
    if (!fd.valid()) return IoError::from_errno(errno);

    // The size, when known, lets the common case finish in one read; the loop still copes with a
    // file that grows or shrinks meanwhile.
    struct stat st {};
    const bool known = ::fstat(fd.get(), &st) == 0;
    if (options.regular_only && !(known && S_ISREG(st.st_mode))) return IoError::from_errno(EINVAL);
    std::string bytes;
    bytes.resize(known && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 64 * 1024);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t count = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (count < 0) {
            if (errno == EINTR) continue;
            return IoError::from_errno(errno);
        }
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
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

}  // namespace zavlin
