/*
 * Binds the libarchive functions the archive reader needs into an ArchiveLibrary table, from the
 * shared library named by ZAVLIN_ARCHIVE_LIBRARY, once per process.
 */
#include "install/archive_library.hpp"

#include "util/shared_library.hpp"

namespace zavlin {
namespace {

Expected<ArchiveLibrary, std::string> open_archive_library() {
    return SharedLibrary::open_table<ArchiveLibrary>(
        ZAVLIN_ARCHIVE_LIBRARY, [](ArchiveLibrary& f, const auto& bind) {
            // The && chain stops at the first name bind rejects; the lambda's result tells
            // open_table whether all seventeen functions were bound.
            return bind(f.read_new, "archive_read_new") &&
                   bind(f.read_free, "archive_read_free") &&
                   bind(f.read_append_filter, "archive_read_append_filter") &&
                   bind(f.read_support_format_tar, "archive_read_support_format_tar") &&
                   bind(f.read_support_format_zip_seekable,
                        "archive_read_support_format_zip_seekable") &&
                   bind(f.read_open_fd, "archive_read_open_fd") &&
                   bind(f.read_next_header, "archive_read_next_header") &&
                   bind(f.read_data, "archive_read_data") &&
                   bind(f.error_string, "archive_error_string") &&
                   bind(f.entry_hardlink, "archive_entry_hardlink") &&
                   bind(f.entry_filetype, "archive_entry_filetype") &&
                   bind(f.entry_pathname, "archive_entry_pathname") &&
                   bind(f.entry_perm, "archive_entry_perm") &&
                   bind(f.entry_symlink, "archive_entry_symlink") &&
                   bind(f.entry_mtime_is_set, "archive_entry_mtime_is_set") &&
                   bind(f.entry_mtime, "archive_entry_mtime") &&
                   bind(f.entry_mtime_nsec, "archive_entry_mtime_nsec");
        });
}

}  // namespace

const Expected<ArchiveLibrary, std::string>& load_archive_library() {
    // A function-local static is set up once, even with threads racing to it; a failed load is
    // kept too, so later calls never retry.
    static const Expected<ArchiveLibrary, std::string> library = open_archive_library();
    return library;
}

}  // namespace zavlin
