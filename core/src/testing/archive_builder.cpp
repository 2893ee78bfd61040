/*
 * Builds tar.gz or zip archives in memory for tests by driving libarchive's writer with a callback
 * that appends each written block to a std::string. Both public functions go through
 * archive_bytes. It sets the format, and zip encryption when a passphrase is given, then opens the
 * writer onto the string. It writes one header per entry, and data only for regular files, then
 * closes and frees the writer. A failure while setting up or opening the writer throws
 * std::runtime_error.
 */
#include "testing/archive_builder.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>

namespace zavlin::test_support {
namespace {

enum class Format { tar_gz, zip };

// Called by libarchive with each block. `out` is the string passed to archive_write_open2, and
// returning the whole length tells the writer every byte was taken.
la_ssize_t append_to_string(struct archive*, void* out, const void* buffer, size_t length) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(buffer), length);
    return static_cast<la_ssize_t>(length);
}

std::string archive_bytes(Format format, const std::vector<ArchiveFile>& files,
                          const std::string& passphrase = {}) {
    std::string out;
    struct archive* writer = archive_write_new();
    if (format == Format::zip) {
        archive_write_set_format_zip(writer);
        // Either failing step frees the writer before throwing, so it is not leaked.
        if (!passphrase.empty() &&
            (archive_write_set_options(writer, "zip:encryption=zipcrypt") != ARCHIVE_OK ||
             archive_write_set_passphrase(writer, passphrase.c_str()) != ARCHIVE_OK)) {
            archive_write_free(writer);
            throw std::runtime_error("cannot set up zip encryption");
        }
    } else {
        archive_write_add_filter_gzip(writer);
        archive_write_set_format_pax_restricted(writer);
    }
    // Write every block as it is produced; the last one is not padded to a full block size.
    archive_write_set_bytes_in_last_block(writer, 1);
    // The client data is `out`, so every block lands in the string; no open or close callbacks are
    // needed.
    if (archive_write_open2(writer, &out, nullptr, append_to_string, nullptr, nullptr) !=
        ARCHIVE_OK) {
        archive_write_free(writer);
        throw std::runtime_error("cannot open the archive writer");
    }
    for (const ArchiveFile& file : files) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, file.path.c_str());
        archive_entry_set_perm(entry, file.mode);
        // A fixed time keeps each entry's header independent of when the test runs.
        archive_entry_set_mtime(entry, k_archive_mtime, 0);
        switch (file.type) {
            case ArchiveFile::Type::file:
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_size(entry, static_cast<la_int64_t>(file.content.size()));
                break;
            case ArchiveFile::Type::folder:
                archive_entry_set_filetype(entry, AE_IFDIR);
                break;
            case ArchiveFile::Type::symlink:
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_set_symlink(entry, file.content.c_str());
                break;
            case ArchiveFile::Type::hard_link:
                // A hard link is written as a regular-file header carrying the link source. No
                // data follows it, since only Type::file writes content.
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_hardlink(entry, file.content.c_str());
                break;
        }
        archive_write_header(writer, entry);
        if (file.type == ArchiveFile::Type::file) {
            archive_write_data(writer, file.content.data(), file.content.size());
        }
        archive_entry_free(entry);
    }
    // Closing flushes the remaining compressed bytes into `out`, so the string is complete only
    // after this call.
    archive_write_close(writer);
    archive_write_free(writer);
    return out;
}

}  // namespace

std::string tar_gz_bytes(const std::vector<ArchiveFile>& files) {
    return archive_bytes(Format::tar_gz, files);
}

std::string zip_bytes(const std::vector<ArchiveFile>& files, const std::string& passphrase) {
    return archive_bytes(Format::zip, files, passphrase);
}

}  // namespace zavlin::test_support
