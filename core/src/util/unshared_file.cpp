#include "util/unshared_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

namespace zavlin {

FileDescriptor open_unshared_file(const char* path, int flags, mode_t mode) {
    FileDescriptor fd(::open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
    if (!fd.valid()) return fd;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) return {};
    return fd;
}

}  // namespace zavlin
