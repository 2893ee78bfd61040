#pragma once
// Opening a path below an open folder one name at a time, so that no symbolic link on the way is
// followed unless the caller asks for it.

#include <cerrno>
#include <string_view>

#include "util/file_descriptor.hpp"

namespace zavlin {

// Opens `relative` below the open folder `dir_fd`: every folder on the way with `flags`, the last
// name with `last_flags` (O_NOFOLLOW in either keeps a link there from being followed). Empty
// names (doubled or trailing separators) are passed over; nothing but separators opens `dir_fd`'s
// folder itself. Not valid on failure, with errno telling why.
FileDescriptor open_below(int dir_fd, std::string_view relative, int flags, int last_flags);

// Whether looking a name up below a folder without following links failed because nothing is
// there to reach (no such name, a file on the way, or a link in its place or leading nowhere),
// rather than because what is there could not be read.
inline bool is_nothing_there_error(int error) {
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

}  // namespace zavlin
