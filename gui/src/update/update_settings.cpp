/*
 * Builds the updater's settings from the compiled ones, moving the feed under a service base taken
 * from the environment when one is set. Also locates the default install folder under HOME.
 */
#include "update/update_settings.hpp"

#include <cstdlib>

#include "http/endpoints.hpp"

namespace zavlin {

UpdateSettings update_settings_from_environment() {
    UpdateSettings settings = compiled_update_settings();
    const std::string name(k_service_base_env);
    const char* base = std::getenv(name.c_str());
    if (base == nullptr || *base == '\0') return settings;
    std::string_view prefix = base;
    while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
    settings.feed_url = std::string(prefix).append(k_feed_path_under_service_base);
    return settings;
}

Result<std::filesystem::path> default_install_root() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return CoreError::NoHomeDir{};
    return std::filesystem::path(home) / ".local" / "lib" / "zavlin-gui";
}

}  // namespace zavlin
