/*
 * Serializes update installs: for_process takes a process-wide atomic flag, lock_root adds a
 * non-blocking file lock in the install root, and the move constructor strips the source's
 * ownership so the flag is cleared only once.
 */
#include "update/install_lock.hpp"

#include <atomic>
#include <cerrno>
#include <utility>

#include "update/install_root.hpp"

namespace zavlin {
namespace {

std::atomic<bool> g_installing{false};

CoreError busy() {
    return CoreError::UpdateFailed{k_install_busy_text};
}

}  // namespace

Result<InstallLock> InstallLock::for_process() {
    if (g_installing.exchange(true)) return busy();
    InstallLock lock;
    lock.m_owns_flag = true;
    return lock;
}

Result<void> InstallLock::lock_root(const std::filesystem::path& root) {
    const std::filesystem::path path = root / k_lock_file;
    auto lock = FileLock::acquire(path, LockWait::skip_when_busy);
    if (!lock) {
        if (lock.error().code == std::errc::operation_would_block) return busy();
        return io_error_at(path, std::move(lock).error());
    }
    m_root.emplace(std::move(*lock));
    return {};
}

InstallLock::~InstallLock() {
    // The root's lock is let go before the flag, so a thread that takes the flag next does not
    // find the lock still held.
    m_root.reset();
    if (m_owns_flag) g_installing.store(false);
}

InstallLock::InstallLock(InstallLock&& other) noexcept
    : m_owns_flag(std::exchange(other.m_owns_flag, false)), m_root(std::move(other.m_root)) {}

}  // namespace zavlin
