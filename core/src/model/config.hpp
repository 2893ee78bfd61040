#pragma once
// The user's settings, kept in home/"config.json".

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "error/core_error.hpp"
#include "model/locked_update.hpp"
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

// The one way to change config.json: under its lock, loads it afresh, applies `edit` and saves it
// when the edit asks to (see locked_update). Returns the configuration as it stands afterwards.
Result<Config> update_config(const std::filesystem::path& home, const FileEdit<Config>& edit);

// The default text configured for `kind`, as stored (an exact version, a range or a channel).
std::optional<std::string> configured_default(const std::map<RuntimeKind, std::string>& defaults,
                                              RuntimeKind kind);

// True when the configured default of `kind` is byte for byte `version_text` (a default written
// as a range or channel, such as "20" or "lts", never counts).
bool is_configured_default(const std::map<RuntimeKind, std::string>& defaults, RuntimeKind kind,
                           std::string_view version_text);

}  // namespace zavlin
