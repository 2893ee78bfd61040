/*
 * A release archive is streamed into a file that already exists. fetch_with_retry feeds the body
 * to ReleaseFileSink, which caps the size, writes each piece and reports progress. The size limit
 * is enforced twice: against the announced length in start() and against the bytes actually
 * received in write(). Errors are then rewritten into UpdateFailed texts that name the archive's
 * URL.
 */
#include "update/download.hpp"

#include <fcntl.h>
#include <fmt/format.h>

#include <cerrno>
#include <string>

#include "http/fetch.hpp"
#include "update/http_status_text.hpp"
#include "util/file_descriptor.hpp"
#include "util/write_all.hpp"

namespace zavlin {
namespace {

// Exact mebibytes are shown as MiB and anything else as bytes: 104857600 gives "100 MiB" and 1000
// gives "1000 bytes".
std::string size_text(std::uint64_t bytes) {
    if (bytes % (1 << 20) == 0) return fmt::format("{} MiB", bytes >> 20);
    return fmt::format("{} bytes", bytes);
}

CoreError not_stored(std::string_view url, int error) {
    return CoreError::UpdateFailed{fmt::format("the update's archive {} could not be stored: {}",
                                               url, IoError::from_errno(error).message())};
}

CoreError too_large(std::string_view url, std::uint64_t max_bytes) {
    return CoreError::UpdateFailed{
        fmt::format("the update's archive {} is larger than {}, the most this build downloads; "
                    "nothing was installed",
                    url, size_text(max_bytes))};
}

// Writes the body to the file, up to the limit, and reports each piece.
class ReleaseFileSink final : public BodySink {
public:
    ReleaseFileSink(int fd, std::string_view url, std::uint64_t max_bytes,
                    const DownloadChunkCallback& on_chunk)
        : m_fd(fd), m_url(url), m_max_bytes(max_bytes), m_on_chunk(on_chunk) {}

    Result<void> start(std::optional<std::uint64_t> total) override {
        if (total && *total > m_max_bytes) return too_large(m_url, m_max_bytes);
        m_total = total;
        return {};
    }

    Result<void> write(std::span<const char> piece) override {
        // The remaining budget is compared instead of adding to m_written, so nothing can
        // overflow. For example, with a limit of 10, 8 written and a piece of 3, 3 > 2 fails
        // before any byte of that piece is written.
        if (piece.size() > m_max_bytes - m_written) return too_large(m_url, m_max_bytes);
        if (const int error = write_all(m_fd, piece); error != 0) return not_stored(m_url, error);
        m_written += piece.size();
        if (m_on_chunk) m_on_chunk(piece.size(), m_total);
        return {};
    }

    Result<void> finish() override { return {}; }

private:
    int m_fd;
    // Both references point into download_release's arguments, so the sink must not outlive that
    // call.
    std::string_view m_url;
    std::uint64_t m_max_bytes;
    const DownloadChunkCallback& m_on_chunk;
    std::optional<std::uint64_t> m_total;
    std::uint64_t m_written = 0;
};

}  // namespace

Result<void> download_release(const HttpAgent& agent, std::string_view url,
                              const std::filesystem::path& file, std::uint64_t max_bytes,
                              const DownloadChunkCallback& on_chunk) {
    // Without O_CREAT the file must already exist. O_TRUNC empties it, and O_NOFOLLOW refuses a
    // symbolic link as the last path component.
    FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid()) return not_stored(url, errno);
    ReleaseFileSink sink(fd.get(), url, max_bytes, on_chunk);
    auto downloaded = fetch_with_retry(agent, url, sink);
    if (!downloaded) {
        const CoreError& error = downloaded.error();
        // Only the status is kept, shown with its reason phrase, for example "404 Not Found".
        if (const auto* status = error.get_if<CoreError::HttpStatus>()) {
            return CoreError::UpdateFailed{fmt::format("Download request failed with status: {}",
                                                       http_status_text(status->status))};
        }
        // The sink's own errors are texts; an I/O error is the body breaking off.
        if (const auto* broken = error.get_if<CoreError::PlainIo>()) {
            return CoreError::UpdateFailed{
                fmt::format("the download of the update's archive {} broke off: {}", url,
                            broken->source.message())};
        }
        // Any other error, including the sink's own size or storage errors, is passed on
        // unchanged.
        return error;
    }
    // A failed close can mean written data never reached the disk.
    if (fd.reset() != 0) return not_stored(url, errno);
    return {};
}

}  // namespace zavlin
