#include "install/download.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "checksum/digest.hpp"
#include "error/try.hpp"
#include "http/body_sink.hpp"
#include "http/fetch.hpp"
#include "util/file_descriptor.hpp"
#include "util/write_all.hpp"

namespace zavlin {
namespace {

CoreError plain_io_error(int error) {
    return CoreError::PlainIo{IoError::from_errno(error)};
}

// Writes each piece of the body to the archive file and into the hash, then tells the
// progress sink how far the download has come.
class ArchiveSink final : public BodySink {
public:
    ArchiveSink(int fd, std::string_view label, InstallProgress& progress)
        : m_fd(fd), m_label(label), m_progress(progress) {}

    Result<void> start(std::optional<std::uint64_t> total) override {
        m_progress.start(m_label, total);
        return {};
    }

    Result<void> write(std::span<const char> piece) override {
        if (const int error = write_all(m_fd, piece); error != 0) return plain_io_error(error);
        m_hasher.update(std::string_view(piece.data(), piece.size()));
        m_bytes += piece.size();
        m_progress.advance(m_bytes);
        return {};
    }

    Result<void> finish() override {
        m_progress.finish();
        return {};
    }

    std::uint64_t bytes() const { return m_bytes; }
    std::string digest_hex() { return to_hex(m_hasher.finish()); }

private:
    int m_fd;
    std::string_view m_label;
    InstallProgress& m_progress;
    Hasher m_hasher{DigestAlgorithm::Sha256};
    std::uint64_t m_bytes = 0;
};

}  // namespace

Result<DownloadedArchive> download_archive(const HttpAgent& agent, std::string_view url,
                                           const std::filesystem::path& file,
                                           std::string_view label, InstallProgress& progress) {
    ZV_TRY(digests_available());
    FileDescriptor fd(
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.valid()) return io_error_at_errno(file);

    ArchiveSink sink(fd.get(), label, progress);
    ZV_TRY(fetch_with_retry(agent, url, sink));
    // A failed close can mean written data never reached the disk.
    if (fd.reset() != 0) return plain_io_error(errno);

    DownloadedArchive archive{sink.digest_hex(), sink.bytes()};
    // The crypto library failing leaves no digest; nothing unverified may pass.
    if (archive.sha256_hex.size() != 64) {
        return CoreError::PlainIo{
            IoError{std::make_error_code(std::errc::io_error), "the archive could not be hashed"}};
    }
    return archive;
}

}  // namespace zavlin
