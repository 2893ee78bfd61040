#include "update/download.hpp"

#include <fmt/format.h>

#include "install/download.hpp"
#include "update/http_status_text.hpp"

namespace zavlin {
namespace {

// Turns the install pipeline's running count into the length of each piece.
class ChunkProgress final : public InstallProgress {
public:
    explicit ChunkProgress(const DownloadChunkCallback& on_chunk) : m_on_chunk(on_chunk) {}

    void start(std::string_view, std::optional<std::uint64_t> total) override { m_total = total; }
    void advance(std::uint64_t downloaded) override {
        const auto length = static_cast<std::size_t>(downloaded - m_downloaded);
        m_downloaded = downloaded;
        if (m_on_chunk) m_on_chunk(length, m_total);
    }
    void finish() override {}

private:
    const DownloadChunkCallback& m_on_chunk;
    std::optional<std::uint64_t> m_total;
    std::uint64_t m_downloaded = 0;
};

}  // namespace

Result<void> download_release(const HttpAgent& agent, std::string_view url,
                              const std::filesystem::path& file,
                              const DownloadChunkCallback& on_chunk) {
    ChunkProgress progress(on_chunk);
    auto downloaded = download_archive(agent, url, file, file.filename().string(), progress);
    if (downloaded) return {};
    if (const auto* status = downloaded.error().get_if<CoreError::HttpStatus>()) {
        return config_error(fmt::format("Download request failed with status: {}",
                                        http_status_text(status->status)));
    }
    return downloaded.error();
}

}  // namespace zavlin
