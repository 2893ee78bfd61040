/*
 * Walks a relative path below an open folder with one openat call per name, each made relative to
 * the folder opened just before it.
 */
#include "util/open_below.hpp"

#include <fcntl.h>

#include <string>

namespace zavlin {

FileDescriptor open_below(int dir_fd, std::string_view relative, int flags, int last_flags) {
    while (relative.starts_with('/')) relative.remove_prefix(1);
    while (relative.ends_with('/')) relative.remove_suffix(1);
    // A text of separators only opens the starting folder itself, with last_flags.
    if (relative.empty()) return FileDescriptor(::openat(dir_fd, ".", last_flags));

    FileDescriptor opened;
    std::string name;
    for (int at = dir_fd;;) {
        const std::size_t slash = relative.find('/');
        name.assign(relative.substr(0, slash));
        const bool last = slash == std::string_view::npos;
        FileDescriptor next(::openat(at, name.c_str(), last ? last_flags : flags));
        // A failed open is returned at once as an invalid descriptor, leaving errno as that openat
        // set it.
        if (last || !next.valid()) return next;
        opened = std::move(next);
        at = opened.get();
        // Past this name's separator; doubled ones are skipped next, and trailing ones were cut
        // first, so "a//b/" opens a with flags, then b with last_flags.
        relative.remove_prefix(slash + 1);
        while (relative.starts_with('/')) relative.remove_prefix(1);
    }
}

}  // namespace zavlin
