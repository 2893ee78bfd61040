#pragma once
// One update install at a time: a flag for this process and a lock file in the install root
// (".update.lock", an exclusive flock) for other processes. The lock file stays in place.

#include <filesystem>

#include "update/result.hpp"

namespace zavlin {

// The text of the refusal when another install is running.
inline constexpr char k_install_busy_text[] =
    "another update of the app is being installed; wait until it has finished";

class InstallLock {
public:
    // Takes this process's flag; CoreError::Config with k_install_busy_text when it is taken.
    static Result<InstallLock> for_process();
    // Also locks `root`/.update.lock, creating it when missing; the busy text when another
    // process holds it, CoreError::Io naming the file when it cannot be opened.
    Result<void> lock_root(const std::filesystem::path& root);

    ~InstallLock();
    InstallLock(InstallLock&& other) noexcept;
    InstallLock& operator=(InstallLock&&) = delete;
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;

private:
    InstallLock() = default;

    bool m_owns_flag = false;
    int m_file = -1;  // the locked file, closed (and so unlocked) with the lock
};

}  // namespace zavlin
