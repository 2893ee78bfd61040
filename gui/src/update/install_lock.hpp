#pragma once
// One update install at a time: a flag for this process and a lock file in the install root
// (".update.lock", util/file_lock) for other processes. The lock file stays in place.

#include <filesystem>
#include <optional>

#include "error/core_error.hpp"
#include "util/file_lock.hpp"

namespace zavlin {

// The text of the refusal when another install is running.
inline constexpr char k_install_busy_text[] =
    "another update of the app is being installed; wait until it has finished";

class InstallLock {
public:
    // Takes this process's flag; CoreError::UpdateFailed with k_install_busy_text when it is
    // taken.
    static Result<InstallLock> for_process();
    // Also locks `root`/.update.lock without waiting, creating it when missing; the busy text when
    // another process holds it, CoreError::Io naming the file when it cannot be opened (a link in
    // its place among them). While the lock is held, a signal that asks the program to end is
    // held back until the lock is let go (util/interrupt_scope.hpp).
    Result<void> lock_root(const std::filesystem::path& root);

    ~InstallLock();
    InstallLock(InstallLock&& other) noexcept;
    InstallLock& operator=(InstallLock&&) = delete;
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;

private:
    InstallLock() = default;

    bool m_owns_flag = false;
    std::optional<FileLock> m_root;
};

}  // namespace zavlin
