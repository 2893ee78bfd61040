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
    // Waits for it: tells the thread's LockWaitSink when that takes more than a moment, and gives
    // up when a signal asks the program to end meanwhile (EINTR) or the sink calls the thread's
    // waits off (ECANCELED).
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

// Hears of one thread's waits for a lock that another holder has, and may call them off. A
// program sets one for each thread that runs its commands (LockWaitScope); a thread without one
// waits silently, for as long as it takes. Its calls come on that thread and must not throw.
class LockWaitSink {
public:
    virtual ~LockWaitSink() = default;
    // The wait for `lock_file` has taken more than a moment: told once per acquisition.
    virtual void waiting(const std::filesystem::path& lock_file) = 0;
    // The wait that `waiting` told of has ended: the lock was taken or the wait given up.
    virtual void wait_over(const std::filesystem::path& /*lock_file*/) {}
    // Whether the thread's waits are called off: a taker that holds no lock yet, or finds the
    // lock busy, then gives up (ECANCELED) instead of taking or waiting for it, and one already
    // waiting gives up at its next try.
    virtual bool abandoned() const { return false; }
};

// Makes `sink` the calling thread's LockWaitSink while the scope lives; the thread's earlier one
// comes back when it closes. `sink` must outlive the scope.
class LockWaitScope {
public:
    explicit LockWaitScope(LockWaitSink& sink);
    ~LockWaitScope();
    LockWaitScope(const LockWaitScope&) = delete;
    LockWaitScope& operator=(const LockWaitScope&) = delete;

private:
    LockWaitSink* m_previous;
};

}  // namespace zavlin
