#pragma once
// libarchive, opened by the first archive read rather than linked: the commands that never unpack
// do not pay its loading (and that of its decoders) at start-up.

#include <archive.h>
#include <archive_entry.h>

#include <string>

#include "util/expected.hpp"

namespace zavlin {

// The libarchive functions the archive reader calls.
struct ArchiveLibrary {
    decltype(&::archive_read_new) read_new = nullptr;
    decltype(&::archive_read_free) read_free = nullptr;
    decltype(&::archive_read_append_filter) read_append_filter = nullptr;
    decltype(&::archive_read_support_format_tar) read_support_format_tar = nullptr;
    decltype(&::archive_read_support_format_zip_seekable) read_support_format_zip_seekable =
        nullptr;
    decltype(&::archive_read_open_fd) read_open_fd = nullptr;
    decltype(&::archive_read_next_header) read_next_header = nullptr;
    decltype(&::archive_read_data) read_data = nullptr;
    decltype(&::archive_error_string) error_string = nullptr;
    decltype(&::archive_entry_hardlink) entry_hardlink = nullptr;
    decltype(&::archive_entry_filetype) entry_filetype = nullptr;
    decltype(&::archive_entry_pathname) entry_pathname = nullptr;
    decltype(&::archive_entry_perm) entry_perm = nullptr;
    decltype(&::archive_entry_symlink) entry_symlink = nullptr;
    decltype(&::archive_entry_mtime_is_set) entry_mtime_is_set = nullptr;
    decltype(&::archive_entry_mtime) entry_mtime = nullptr;
    decltype(&::archive_entry_mtime_nsec) entry_mtime_nsec = nullptr;
};

// libarchive, loaded by the first call from any thread; otherwise the text naming the library and
// why it could not be loaded. Every call gives the first call's answer.
const Expected<ArchiveLibrary, std::string>& load_archive_library();

}  // namespace zavlin
