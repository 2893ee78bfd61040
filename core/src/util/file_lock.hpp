#pragma once
// An exclusive advisory lock (flock) on a lock file, held for a scope. Every acquisition opens the
// file afresh, so a lock excludes the other threads of this process as well as other processes.
// Only writers that agree to take the lock are excluded; readers never wait.
//
// A thread that already holds a lock file takes it again at once (the inner lock holds nothing):
// a command whose writes must all happen or none takes the lock before its first write, and the
// steps it calls take it again on their own. A lock stays with the thread that took it.
//
// While a thread holds a lock (and while it waits for one), the signals that ask the program to
// end are held back (util/interrupt_scope.hpp): a read-modify-write under the lock is finished,
// and a wait ends, before such a signal has its effect.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "util/expected.hpp"
#include "util/file_descriptor.hpp"
#include "util/io_error.hpp"

namespace zavlin {

// What a taker does when another process (or thread) holds the lock.
enum class LockWait : std::uint8_t {
    // Waits for it: says so once through the lock-wait notice when that takes more than a
    // moment, and gives up (EINTR) when a signal asks the program to end meanwhile.
    wait,
    // Gives up at once (EWOULDBLOCK): for work that must never wait for another process.
    skip_when_busy,
};

class FileLock {
public:
    // Opens the lock file, creating it (mode 0600) and its folder chain when missing, and takes
    // the lock as `wait` says. Never opens the file through a symbolic link in its place (ELOOP)
    // and refuses anything but a regular file. The system's error when the folder, the file or
    // the lock fails.
    static Expected<FileLock, IoError> acquire(const std::filesystem::path& path,
                                               LockWait wait = LockWait::wait);

    FileLock(FileLock&&) noexcept;
    FileLock& operator=(FileLock&&) noexcept;
    // Releases the lock (closing its descriptor), then the signals held back for it.
    ~FileLock();

private:
    struct Held;
    explicit FileLock(std::unique_ptr<Held> held);
    std::unique_ptr<Held> m_held;  // null for a lock this thread held already
};

// Told the lock file's path once per acquisition that has waited more than a moment for another
// holder. Programs set it at start (to a line on standard error); unset, waits are silent.
using LockWaitNotice = void (*)(const std::filesystem::path& lock_file);
void set_lock_wait_notice(LockWaitNotice notice);

}  // namespace zavlin
