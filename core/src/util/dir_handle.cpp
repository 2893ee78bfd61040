#include "util/dir_handle.hpp"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace zavlin {
namespace {

// Room for a few hundred names per read; most folders are listed in one.
constexpr std::size_t k_listing_buffer_size = 32 * 1024;

// getdents64 writes records laid out as `struct dirent` is on this platform (64-bit inode and
// offset, record length, type, name), so a record is handed out as one.
static_assert(sizeof(ino_t) == 8 && sizeof(off_t) == 8 &&
                  offsetof(dirent, d_name) ==
                      2 * sizeof(std::uint64_t) + sizeof(unsigned short) + sizeof(unsigned char),
              "struct dirent must match the records of getdents64");

}  // namespace

DirHandle DirHandle::open(const std::filesystem::path& path) {
    return DirHandle(
        FileDescriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC)));
}

DirHandle DirHandle::adopt(FileDescriptor folder) {
    if (!folder.valid()) errno = EBADF;
    return DirHandle(std::move(folder));
}

const dirent* DirHandle::next() {
    errno = 0;
    if (m_next >= m_filled) {
        // The kernel writes the records: nothing is gained by clearing the buffer first.
        if (!m_buffer) m_buffer = std::make_unique_for_overwrite<char[]>(k_listing_buffer_size);
        const long count =
            ::syscall(SYS_getdents64, m_folder.get(), m_buffer.get(), k_listing_buffer_size);
        if (count <= 0) {
            // 0 is the end of the listing (errno stays 0); less is a failed read.
            m_filled = m_next = 0;
            return nullptr;
        }
        m_filled = static_cast<std::size_t>(count);
        m_next = 0;
    }
    const auto* record = reinterpret_cast<const dirent*>(m_buffer.get() + m_next);
    m_next += record->d_reclen;
    return record;
}

FileDescriptor DirHandle::take_folder() {
    m_buffer.reset();
    m_filled = m_next = 0;
    return std::move(m_folder);
}

}  // namespace zavlin
