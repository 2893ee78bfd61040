#include "util/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <system_error>

namespace zavlin {

Expected<FileLock, IoError> FileLock::acquire(const std::filesystem::path& path) {
    if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return IoError{ec, {}};
    }
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600));
    if (!fd.valid()) return IoError::from_errno(errno);
    // A signal handler may interrupt the wait; the lock is still wanted.
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return IoError::from_errno(errno);
    }
    return FileLock(std::move(fd));
}

}  // namespace zavlin
