#pragma once
// The updater's build settings: where the update feed is published and which key signs releases.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "error/core_error.hpp"

namespace zavlin {

// Set when the app is built, from the CMake cache variables ZAVLIN_UPDATE_FEED_URL,
// ZAVLIN_UPDATE_PUBLIC_KEY and ZAVLIN_UPDATE_ARCHIVE_LIMIT_MIB.
struct UpdateSettings {
    std::string feed_url;
    // The base64 text of a whole minisign public-key file (both lines, as `base64 -w0 key.pub`
    // prints it: 152 characters); empty in a build that installs no update.
    std::string public_key;
    // The largest release archive an update downloads.
    std::uint64_t archive_limit_bytes = 0;
};

// Where the feed lies below ZAVLIN_SERVICE_BASE.
inline constexpr std::string_view k_feed_path_under_service_base = "/updates/updates.json";

// The settings compiled into this build.
UpdateSettings compiled_update_settings();

// The compiled settings, with the feed at B/updates/updates.json when ZAVLIN_SERVICE_BASE=B is
// set and not empty (slashes at the end of B are dropped), as every other service moves there.
UpdateSettings update_settings_from_environment();

// ~/.local/lib/zavlin-gui: the folder that holds the app's versions and its `current` link.
// CoreError::NoHomeDir when HOME is unset or empty.
Result<std::filesystem::path> default_install_root();

}  // namespace zavlin
