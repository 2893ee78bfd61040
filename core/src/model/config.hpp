#pragma once
// The user's settings, kept in home/"config.json".

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "error/core_error.hpp"
#include "model/runtime_kind.hpp"

namespace zavlin {

enum class GlobalPackagesMode : std::uint8_t { isolated, shared };

// "isolated", "shared".
std::span<const std::string_view> json_enum_names(GlobalPackagesMode);

struct Config {
    // The global default version request per kind, in kind order.
    std::map<RuntimeKind, std::string> defaults;
    // Alternative download base addresses per kind; kept and written back, not consulted.
    std::map<RuntimeKind, std::string> mirrors;
    GlobalPackagesMode global_packages = GlobalPackagesMode::isolated;
    bool global_package_warning_shown = false;

    bool operator==(const Config&) const = default;
};

// The configuration of `home`: the defaults when config.json does not exist (nothing is written);
// CoreError::Io naming the file when it cannot be read or is not UTF-8; CoreError::Json naming
// the file when it does not decode.
Result<Config> load_config(const std::filesystem::path& home);

// Writes `config` to home/"config.json" through the atomic writer (mode 0600): pretty-printed,
// keys in field order, no final newline. CoreError::Io or CoreError::Json on failure.
Result<void> save_config(const std::filesystem::path& home, const Config& config);

}  // namespace zavlin
