#include "util/real_path.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "util/file_descriptor.hpp"

namespace zavlin {
namespace {

// Linux names the file behind an open descriptor in /proc: one path walk in the kernel instead of
// a look-up per component. Nothing when /proc cannot answer.
std::optional<std::filesystem::path> real_path_from_proc(const std::filesystem::path& path,
                                                         int* error) {
#if defined(__linux__)
    FileDescriptor fd(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (!fd.valid()) {
        *error = errno;
        return std::nullopt;
    }
    return path_of_open_file(fd.get());
#else
    (void)path;
    (void)error;
    return std::nullopt;
#endif
}

}  // namespace

std::optional<std::filesystem::path> path_of_open_file(int fd) {
#if defined(__linux__)
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer || buffer[0] != '/')
        return std::nullopt;
    return std::filesystem::path(std::string(buffer, static_cast<std::size_t>(length)));
#else
    (void)fd;
    return std::nullopt;
#endif
}

Expected<std::filesystem::path, IoError> real_path(const std::filesystem::path& path) {
    // A NUL byte would silently cut the path short.
    if (path.native().find('\0') != std::string::npos) return IoError::from_errno(EINVAL);
    int error = 0;
    if (auto resolved = real_path_from_proc(path, &error)) return std::move(*resolved);
    if (error != 0) return IoError::from_errno(error);
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (!resolved) return IoError::from_errno(errno);
    return std::filesystem::path(resolved.get());
}

}  // namespace zavlin
