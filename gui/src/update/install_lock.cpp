#include "update/install_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "update/install_root.hpp"

namespace zavlin {
namespace {

std::atomic<bool> g_installing{false};

}  // namespace

Result<InstallLock> InstallLock::for_process() {
    if (g_installing.exchange(true)) return config_error(k_install_busy_text);
    InstallLock lock;
    lock.m_owns_flag = true;
    return lock;
}

Result<void> InstallLock::lock_root(const std::filesystem::path& root) {
    const std::filesystem::path path = root / k_lock_file;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return io_error_at_errno(path);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return config_error(k_install_busy_text);
        return io_error_at(path, IoError::from_errno(error));
    }
    m_file = fd;
    return {};
}

InstallLock::~InstallLock() {
    if (m_file >= 0) ::close(m_file);
    if (m_owns_flag) g_installing.store(false);
}

InstallLock::InstallLock(InstallLock&& other) noexcept
    : m_owns_flag(std::exchange(other.m_owns_flag, false)),
      m_file(std::exchange(other.m_file, -1)) {}

}  // namespace zavlin
