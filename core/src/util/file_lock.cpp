#include "util/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "util/interrupt_scope.hpp"
#include "util/read_file.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// How long a wait goes unmentioned: a holder normally lets go within a few milliseconds.
constexpr std::chrono::milliseconds k_moment{250};
// The longest pause between two tries: short, so the lock changes hands soon after it is free and
// a signal ends the wait at once.
constexpr std::chrono::milliseconds k_longest_pause{16};

// Who hears of this thread's waits; none: they are silent and never called off.
thread_local LockWaitSink* t_sink = nullptr;

// The lock files this thread holds, by path text.
thread_local std::vector<std::string> t_held;

bool held_by_this_thread(const std::string& path) {
    return std::find(t_held.begin(), t_held.end(), path) != t_held.end();
}

// What the thread's sink has been told of one wait: when it was told that the wait began, it
// hears that the wait is over, however the wait ends.
class WaitReport {
public:
    explicit WaitReport(const fs::path& path) : m_path(path) {}
    ~WaitReport() {
        if (m_told) t_sink->wait_over(m_path);
    }
    WaitReport(const WaitReport&) = delete;
    WaitReport& operator=(const WaitReport&) = delete;

    void waiting() {
        if (m_told || t_sink == nullptr) return;
        m_told = true;
        t_sink->waiting(m_path);
    }

private:
    const fs::path& m_path;
    bool m_told = false;
};

bool waits_abandoned() {
    return t_sink != nullptr && t_sink->abandoned();
}

// Tries the lock until it is granted, pausing a little longer each time. A flock that blocked
// could not be stopped by a signal whose handler only notes it, nor called off.
Expected<void, IoError> wait_for(int fd, const fs::path& path) {
    const auto start = std::chrono::steady_clock::now();
    auto pause = std::chrono::milliseconds(1);
    WaitReport report(path);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return IoError::from_errno(errno);
        if (interrupt_requested()) return IoError::from_errno(EINTR);
        if (waits_abandoned()) return IoError::from_errno(ECANCELED);
        if (std::chrono::steady_clock::now() - start >= k_moment) report.waiting();
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, k_longest_pause);
    }
    return {};
}

}  // namespace

// Members are destroyed in reverse order: the lock is released first, then the signals held
// back for it have their effect.
struct FileLock::Held {
    explicit Held(std::string lock_path) : path(std::move(lock_path)) {}
    ~Held() {
        if (fd.valid()) std::erase(t_held, path);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    InterruptScope interrupts;
    std::string path;
    FileDescriptor fd;
};

FileLock::FileLock(std::unique_ptr<Held> held) : m_held(std::move(held)) {}
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;
FileLock::~FileLock() = default;

Expected<FileLock, IoError> FileLock::acquire(const fs::path& path, LockWait wait) {
    if (held_by_this_thread(path.native())) return FileLock(nullptr);
    // Work called off before it took its first lock starts no read-modify-write; one that holds a
    // lock already is finishing its own and may take the others it needs.
    if (wait == LockWait::wait && t_held.empty() && waits_abandoned())
        return IoError::from_errno(ECANCELED);
    if (path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) return IoError{ec, {}};
    }
    // Signals are held back from here on, so that one arriving while this waits ends the wait.
    auto held = std::make_unique<Held>(path.native());
    // Not blocking: a named pipe in the file's place must not stall the open.
    FileDescriptor fd(::open(
        path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600));
    if (!fd.valid()) return IoError::from_errno(errno);
    struct ::stat status {};
    if (::fstat(fd.get(), &status) != 0) return IoError::from_errno(errno);
    if (!S_ISREG(status.st_mode)) return not_regular_file_error(status.st_mode);

    if (wait == LockWait::wait) {
        if (auto granted = wait_for(fd.get(), path); !granted) return std::move(granted).error();
    } else {
        while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EINTR) return IoError::from_errno(errno);
        }
    }
    held->fd = std::move(fd);
    t_held.push_back(held->path);
    return FileLock(std::move(held));
}

LockWaitScope::LockWaitScope(LockWaitSink& sink) : m_previous(std::exchange(t_sink, &sink)) {}

LockWaitScope::~LockWaitScope() {
    t_sink = m_previous;
}

}  // namespace zavlin
