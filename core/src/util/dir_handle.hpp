#pragma once
// An open directory listing, closed when the owner goes away: the one owner of DIR handles in the
// code base.

#include <dirent.h>

#include <filesystem>
#include <utility>

#include "util/file_descriptor.hpp"

namespace zavlin {

class DirHandle {
public:
    // The listing of `path`; not valid when it cannot be opened (errno tells why).
    static DirHandle open(const std::filesystem::path& path);
    // The listing of the folder open at `folder`, which the handle takes over; not valid when that
    // fails (the descriptor is then closed and errno tells why).
    static DirHandle adopt(FileDescriptor folder);

    DirHandle() = default;
    ~DirHandle();
    DirHandle(DirHandle&& other) noexcept : m_dir(std::exchange(other.m_dir, nullptr)) {}
    DirHandle& operator=(DirHandle&& other) noexcept;
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;

    bool valid() const { return m_dir != nullptr; }
    // The descriptor of the open folder, for the *at() calls.
    int fd() const { return ::dirfd(m_dir); }
    // The next entry, "." and ".." included; nullptr at the end or on a failed read, which errno
    // (cleared first) tells apart.
    const dirent* next();

private:
    explicit DirHandle(DIR* dir) : m_dir(dir) {}

    DIR* m_dir = nullptr;
};

}  // namespace zavlin
