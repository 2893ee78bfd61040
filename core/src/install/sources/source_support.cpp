/*
 * Small helpers the release sources share: platform mapping, feed address checks, date trimming
 * and the executable check.
 */
#include "install/sources/source_support.hpp"

#include <fmt/format.h>

#include "http/url_policy.hpp"
#include "util/path_text.hpp"

namespace zavlin {

ReleasePlatform release_platform(std::string_view platform) {
    // Any text other than exactly "darwin" maps to Linux.
    return platform == "darwin" ? ReleasePlatform::darwin : ReleasePlatform::linux;
}

std::string_view release_platform_display_name(ReleasePlatform platform) {
    return platform == ReleasePlatform::darwin ? "macOS" : "Linux";
}

Result<void> check_feed_url(std::string_view url) {
    // `url_refusal` gives a reason only when it refuses, and that reason is wrapped as an Http
    // transport error on the address.
    if (auto refusal = url_refusal(url))
        return CoreError::Http{std::string(url), TransportError{"refused: " + *refusal}};
    return {};
}

std::optional<std::string> date_of_timestamp(const std::optional<std::string>& stamp) {
    if (!stamp) return std::nullopt;
    std::size_t end = 0;
    // The loop counts characters, not bytes. "2024-05-01T09:30:00Z" ends after ten single-byte
    // characters, giving "2024-05-01", and a stamp shorter than ten characters is returned whole.
    for (int characters = 0; characters < 10 && end < stamp->size(); ++characters) {
        ++end;
        // Continuation bytes belong to the character just started.
        while (end < stamp->size() && (static_cast<unsigned char>((*stamp)[end]) & 0xC0) == 0x80)
            ++end;
    }
    return stamp->substr(0, end);
}

Result<void> require_executable(const std::filesystem::path& path, std::string_view label) {
    std::error_code error;
    // The error-code overload makes an uninspectable path count as "not a file" instead of
    // throwing.
    if (std::filesystem::is_regular_file(path, error)) return {};
    return CoreError::ArchiveLayout{
        std::string(label), fmt::format("expected an executable at {}", path_to_text(path))};
}

}  // namespace zavlin
