#pragma once
// For the preloaded libraries that stand in for openat: the mode a caller passes after the flags,
// which it passes only when the call may create a file.

#include <fcntl.h>
#include <sys/types.h>

#include <cstdarg>

namespace zavlin::test_support {

// `arguments` starts after the flags; it is read only when `flags` create a file.
inline mode_t open_mode(int flags, va_list arguments) {
    if ((flags & O_CREAT) == 0 && (flags & O_TMPFILE) != O_TMPFILE) return 0;
    return va_arg(arguments, mode_t);
}

}  // namespace zavlin::test_support
