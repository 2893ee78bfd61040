#include "install/sources/release_index_cache.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>

#include "model/home.hpp"
#include "util/read_file.hpp"

namespace zavlin {
namespace {

enum class CacheState { missing, stale, fresh };

Result<CacheState> cache_state(const std::filesystem::path& path, TimePoint now) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return CacheState::missing;
        return io_error_at_errno(path);
    }
    const TimePoint modified{std::chrono::duration_cast<TimePoint::duration>(
        std::chrono::seconds(info.st_mtim.tv_sec) +
        std::chrono::nanoseconds(info.st_mtim.tv_nsec))};
    if (modified > now) return CacheState::stale;  // a clock set back, or a copied file
    const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - modified);
    return age < k_release_index_max_age ? CacheState::fresh : CacheState::stale;
}

}  // namespace

std::filesystem::path release_index_path(const std::filesystem::path& home, RuntimeKind kind) {
    return cache_dir(home) / fmt::format("{}-index.json", runtime_kind_name(kind));
}

Result<std::vector<RemoteRelease>> cached_release_list(const std::filesystem::path& home,
                                                       const ReleaseSource& source,
                                                       const HttpAgent& agent, const Clock& clock) {
    const std::filesystem::path path = release_index_path(home, source.kind());

    // A fresh cache file that parses answers without a request.
    auto state = cache_state(path, clock());
    if (!state) return std::move(state).error();
    if (*state == CacheState::fresh) {
        auto text = read_file_if_exists(path);
        if (!text) return io_error_at(path, std::move(text).error());
        if (*text) {
            auto releases = source.parse_index(**text);
            if (releases) return releases;
            // A damaged cache file is simply refetched.
        }
    }

    // The feed; nothing is written unless it parses.
    auto text = source.fetch_index(agent);
    if (!text) return std::move(text).error();
    auto releases = source.parse_index(*text);
    if (!releases) return releases;

    // Keep the text for the next hour; a cache that cannot be written only costs a request.
    (void)write_file_atomically_or_error(path, *text);
    return releases;
}

}  // namespace zavlin
