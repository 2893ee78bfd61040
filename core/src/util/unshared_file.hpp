#pragma once
// Opening a file that a program keeps in a folder others may write to (a marker, a log) for
// writing in place, without being turned against its user: whatever was put in the file's place,
// the open neither follows a symbolic link nor blocks on a named pipe, and only a regular file
// that no other name leads to is kept. (A second hard link may make the file anyone's.)

#include <sys/types.h>

#include "util/file_descriptor.hpp"

namespace zavlin {

// Opens `path` with `flags` (O_WRONLY, O_APPEND, O_CREAT...; the file created with `mode`), adding
// O_NOFOLLOW, O_NONBLOCK, O_NOCTTY and O_CLOEXEC. An invalid descriptor when it cannot be opened,
// or is not a regular file with exactly one link.
FileDescriptor open_unshared_file(const char* path, int flags, mode_t mode);

}  // namespace zavlin
