#pragma once
// An open directory listing, closed when the owner goes away: the one reader of folder listings
// in the code base.
//
// The listing is read with getdents64 into a buffer of the handle's own rather than through a
// DIR stream: opening a stream checks the descriptor with three more system calls, which a walk
// over a hundred thousand folders pays a hundred thousand times.

#include <dirent.h>

#include <cstddef>
#include <filesystem>
#include <memory>

#include "util/file_descriptor.hpp"

namespace zavlin {

class DirHandle {
public:
    // The listing of `path`; not valid when it cannot be opened (errno tells why).
    static DirHandle open(const std::filesystem::path& path);
    // The listing of the folder open at `folder` (opened for reading with O_DIRECTORY), which the
    // handle takes over; not valid when the descriptor is not valid.
    static DirHandle adopt(FileDescriptor folder);
    DirHandle() = default;
    DirHandle(DirHandle&& other) noexcept = default;
    DirHandle& operator=(DirHandle&& other) noexcept = default;
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;

    bool valid() const { return m_folder.valid(); }
    // The descriptor of the open folder, for the *at() calls.
    int fd() const { return m_folder.get(); }
    // The next entry, "." and ".." included; nullptr at the end or on a failed read, which errno
    // (cleared first) tells apart.
    const dirent* next();
    // Ends the listing and hands the open folder back (for the *at() calls that follow once its
    // names are read), freeing the listing's buffer; the handle is no longer valid.
    FileDescriptor take_folder();

private:
    explicit DirHandle(FileDescriptor folder) : m_folder(std::move(folder)) {}

    FileDescriptor m_folder;
    std::unique_ptr<char[]> m_buffer;  // records as the kernel wrote them
    std::size_t m_filled = 0;          // bytes of records in the buffer
    std::size_t m_next = 0;            // offset of the next record to hand out
};

}  // namespace zavlin
