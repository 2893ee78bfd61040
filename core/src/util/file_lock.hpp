#pragma once
// An exclusive advisory lock (flock) on a lock file, held for a scope. Every acquisition opens the
// file afresh, so a lock excludes the other threads of this process as well as other processes.
// Only writers that agree to take the lock are excluded; readers never wait.

#include <filesystem>

#include "util/expected.hpp"
#include "util/file_descriptor.hpp"
#include "util/io_error.hpp"

namespace zavlin {

class FileLock {
public:
    // Creates the lock file (mode 0600) and its folder chain when missing, then waits until the
    // lock is granted. The system's error when the folder, the file or the lock fails.
    static Expected<FileLock, IoError> acquire(const std::filesystem::path& path);

    FileLock(FileLock&&) noexcept = default;
    FileLock& operator=(FileLock&&) noexcept = default;
    // Closing the descriptor releases the lock.
    ~FileLock() = default;

private:
    explicit FileLock(FileDescriptor fd) : m_fd(std::move(fd)) {}
    FileDescriptor m_fd;
};

}  // namespace zavlin
