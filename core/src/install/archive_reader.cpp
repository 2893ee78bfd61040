/*
 * Reads release archives entry by entry through libarchive. open opens the file, makes sure the
 * library is loaded, and sets up a reader for gzip tar or seekable zip. It then joins the
 * descriptor, handle and path into one object. next walks the headers and returns each entry's
 * name, type, permissions, link and modification time, and read pulls the current entry's data.
 * Errors carry the archive path and libarchive's message.
 */
#include "install/archive_reader.hpp"

#include <fcntl.h>

#include <utility>

#include "install/archive_library.hpp"
#include "install/entry_path.hpp"

namespace zavlin {
namespace {

// Size of the reads from the archive file that feed the decoders.
constexpr std::size_t k_archive_block_size = 32 * 1024;

// The loaded library; only for a reader that holds a libarchive handle, which proves it is loaded.
const ArchiveLibrary& lib() {
    return *load_archive_library();
}

ArchiveEntry::Type type_of(struct archive_entry* entry) {
    // Checked before the file type, so an entry with a hard-link target counts as HardLink
    // whatever its filetype says.
    if (lib().entry_hardlink(entry) != nullptr) return ArchiveEntry::Type::HardLink;
    switch (lib().entry_filetype(entry)) {
        case AE_IFREG:
            return ArchiveEntry::Type::File;
        case AE_IFDIR:
            return ArchiveEntry::Type::Folder;
        case AE_IFLNK:
            return ArchiveEntry::Type::Symlink;
        default:
            return ArchiveEntry::Type::Other;
    }
}

}  // namespace

ArchiveReader::ArchiveReader(FileDescriptor file, struct archive* reader,
                             std::filesystem::path path)
    : m_file(std::move(file)), m_reader(reader), m_path(std::move(path)) {}

ArchiveReader::~ArchiveReader() {
    // A moved-from reader holds a null handle, so each handle is freed once.
    if (m_reader != nullptr) lib().read_free(m_reader);
}

ArchiveReader::ArchiveReader(ArchiveReader&& other) noexcept
    : m_file(std::move(other.m_file)),
      m_reader(std::exchange(other.m_reader, nullptr)),
      m_path(std::move(other.m_path)) {}

CoreError ArchiveReader::reader_error() const {
    const char* text = lib().error_string(m_reader);
    return archive_error(m_path, text != nullptr ? text : "unknown archive error");
}

Result<ArchiveReader> ArchiveReader::open(const std::filesystem::path& archive, Format format) {
    // O_CLOEXEC keeps the descriptor out of programs started by exec.
    FileDescriptor file(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return io_error_at_errno(archive);
    const auto& library = load_archive_library();
    if (!library) return archive_error(archive, library.error());
    const ArchiveLibrary& f = *library;
    struct archive* reader = f.read_new();
    if (reader == nullptr) return archive_error(archive, "out of memory");
    const int fd = file.get();
    // Built before setup so that any later error return frees the handle and closes the file
    // through the destructor.
    ArchiveReader result(std::move(file), reader, archive);

    int status = ARCHIVE_OK;
    if (format == Format::TarGz) {
        // Appending the filter forces gzip: a plain tar is not accepted as a .tar.gz.
        status = f.read_append_filter(reader, ARCHIVE_FILTER_GZIP);
        // libarchive's codes rise toward ARCHIVE_OK, so ">= ARCHIVE_WARN" means success or a
        // warning.
        if (status >= ARCHIVE_WARN) status = f.read_support_format_tar(reader);
    } else {
        // The seekable zip reader moves about in the file by itself, which a regular file opened
        // above allows.
        status = f.read_support_format_zip_seekable(reader);
    }
    if (status >= ARCHIVE_WARN) status = f.read_open_fd(reader, fd, k_archive_block_size);
    if (status < ARCHIVE_WARN) return result.reader_error();
    return result;
}

Result<std::optional<ArchiveEntry>> ArchiveReader::next() {
    struct archive_entry* entry = nullptr;
    int status = ARCHIVE_RETRY;
    while (status == ARCHIVE_RETRY) status = lib().read_next_header(m_reader, &entry);
    // The end of the archive is an empty optional, not an error.
    if (status == ARCHIVE_EOF) return std::optional<ArchiveEntry>();
    // ARCHIVE_WARN (for example a name that does not convert to the locale) still gives a
    // usable entry; the raw name is used either way.
    if (status < ARCHIVE_WARN) return reader_error();
    const ArchiveLibrary& f = lib();
    const char* path = f.entry_pathname(entry);
    if (path == nullptr) return archive_error(m_path, "entry without a name");

    ArchiveEntry result;
    result.path = path;
    result.type = type_of(entry);
    // Keeps the permission bits with setuid, setgid and sticky: 0104755 gives 04755.
    result.permissions = static_cast<unsigned>(f.entry_perm(entry)) & 07777u;
    if (result.type == ArchiveEntry::Type::HardLink) {
        result.link = f.entry_hardlink(entry);
    } else if (const char* target = f.entry_symlink(entry); target != nullptr) {
        result.link = target;
    }
    // Without a stored time, both fields keep ArchiveEntry's defaults.
    if (f.entry_mtime_is_set(entry)) {
        result.mtime_seconds = f.entry_mtime(entry);
        result.mtime_nanoseconds = f.entry_mtime_nsec(entry);
    }
    return std::optional<ArchiveEntry>(std::move(result));
}

Result<std::size_t> ArchiveReader::read(std::span<char> buffer) {
    for (;;) {
        const la_ssize_t n = lib().read_data(m_reader, buffer.data(), buffer.size());
        // 0 means the entry's data is done; a short count does not.
        if (n >= 0) return static_cast<std::size_t>(n);
        // Any negative status other than ARCHIVE_RETRY ends the read with libarchive's message.
        if (n != ARCHIVE_RETRY) return reader_error();
    }
}

}  // namespace zavlin
