#pragma once
// Small pieces shared by the release sources: platform names, feed address checks, date texts
// and the executable check after unpacking.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "error/core_error.hpp"

namespace zavlin {

enum class ReleasePlatform { darwin, linux };

// "darwin" is macOS; every other build platform takes the Linux archives.
ReleasePlatform release_platform(std::string_view platform);
// "macOS" or "Linux", for UnsupportedPlatform.
std::string_view release_platform_display_name(ReleasePlatform platform);

// CoreError::Http for an address from a feed that the HTTP layer would refuse to fetch.
Result<void> check_feed_url(std::string_view url);

// The first ten characters of a time stamp ("2024-05-01T09:30:00Z" gives "2024-05-01"), never
// cutting a UTF-8 sequence; none for none.
std::optional<std::string> date_of_timestamp(const std::optional<std::string>& stamp);

// CoreError::ArchiveLayout {label, "expected an executable at <path>"} unless `path` is a
// regular file (links followed).
Result<void> require_executable(const std::filesystem::path& path, std::string_view label);

}  // namespace zavlin
