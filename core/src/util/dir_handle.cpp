#include "util/dir_handle.hpp"

#include <cerrno>

namespace zavlin {

DirHandle DirHandle::open(const std::filesystem::path& path) {
    return DirHandle(::opendir(path.c_str()));
}

DirHandle DirHandle::adopt(FileDescriptor folder) {
    DIR* dir = ::fdopendir(folder.get());
    if (dir == nullptr) {
        const int error = errno;
        folder.reset();
        errno = error;
        return DirHandle();
    }
    folder.release();
    return DirHandle(dir);
}

DirHandle::~DirHandle() {
    if (m_dir != nullptr) ::closedir(m_dir);
}

DirHandle& DirHandle::operator=(DirHandle&& other) noexcept {
    if (this != &other) {
        if (m_dir != nullptr) ::closedir(m_dir);
        m_dir = std::exchange(other.m_dir, nullptr);
    }
    return *this;
}

const dirent* DirHandle::next() {
    errno = 0;
    return ::readdir(m_dir);
}

}  // namespace zavlin
