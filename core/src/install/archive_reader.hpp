#pragma once
// Entry-by-entry reading of gzip-compressed tar and zip archives through libarchive's reader.
// The reader only decodes; what gets written is decided by the unpacker.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "error/core_error.hpp"
#include "util/file_descriptor.hpp"

struct archive;

namespace zavlin {

struct ArchiveEntry {
    enum class Type { File, Folder, Symlink, HardLink, Other };

    std::string path;  // the recorded name, bytes unchanged
    Type type = Type::Other;
    unsigned permissions = 0;  // the mode's low twelve bits; 0 when the archive records none
    std::string link;          // a symlink's target or a hard link's source, bytes unchanged
    std::optional<std::int64_t> mtime_seconds;
    long mtime_nanoseconds = 0;
};

class ArchiveReader {
public:
    enum class Format { TarGz, Zip };

    // Opens the file (CoreError::Io naming it) and the reader (CoreError::Archive with the
    // reader's text). A tar is always read through the gzip decoder; a zip through its central
    // directory.
    static Result<ArchiveReader> open(const std::filesystem::path& archive, Format format);
    ~ArchiveReader();
    ArchiveReader(ArchiveReader&& other) noexcept;
    ArchiveReader& operator=(ArchiveReader&&) = delete;
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // The next entry in archive order; nothing at the end; CoreError::Archive on a reader error.
    Result<std::optional<ArchiveEntry>> next();
    // Up to buffer.size() bytes of the current entry's data; 0 at its end; CoreError::Archive
    // when the data cannot be decoded (corrupt, truncated, encrypted, unsupported method).
    Result<std::size_t> read(std::span<char> buffer);

private:
    ArchiveReader(FileDescriptor file, struct archive* reader, std::filesystem::path path);
    CoreError reader_error() const;

    FileDescriptor m_file;
    struct archive* m_reader = nullptr;
    std::filesystem::path m_path;
};

}  // namespace zavlin
