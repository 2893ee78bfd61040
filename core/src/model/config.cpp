/*
 * Reads, writes and edits the user's config.json under a home folder. JsonRecord<Config> lists the
 * four fields with their defaults for the shared JSON document helpers that decode and encode.
 * load_config treats a missing file as default settings, and save_config writes through the atomic
 * writer. update_config hands both to locked_update with the config lock path and LockWait::wait,
 * so an edit is applied to a fresh load. The two lookups answer questions about a defaults map
 * without touching the file.
 */
#include "model/config.hpp"

#include <array>

#include "model/home.hpp"
#include "model/json_document.hpp"
#include "model/runtime_kind_json.hpp"
#include "model/text_file.hpp"
#include "util/json_record.hpp"
#include "util/path_text.hpp"

namespace zavlin {

// The names are listed in enumerator order, isolated then shared.
std::span<const std::string_view> json_enum_names(GlobalPackagesMode) {
    static constexpr std::array<std::string_view, 2> names = {"isolated", "shared"};
    return names;
}

template <>
struct JsonRecord<Config> {
    static constexpr std::string_view name = "Config";
    // This field order is the order in which keys are written, and the order of values in the
    // array form of the record. Each field takes its default when absent.
    static constexpr auto fields = std::tuple{
        json_field_or_default("defaults", &Config::defaults),
        json_field_or_default("mirrors", &Config::mirrors),
        json_field_or_default("global_packages", &Config::global_packages),
        json_field_or_default("global_package_warning_shown",
                              &Config::global_package_warning_shown),
    };
};

Result<Config> load_config(const std::filesystem::path& home) {
    const std::filesystem::path path = config_path(home);
    auto text = read_text_file_if_exists(path);
    if (!text) return std::move(text).error();
    // A missing file is not an error: the default Config is returned and nothing is created.
    if (!*text) return Config{};
    return decode_json_document<Config>(**text, path_to_text(path));
}

Result<void> save_config(const std::filesystem::path& home, const Config& config) {
    const std::filesystem::path path = config_path(home);
    auto text = encode_json_document(config, path_to_text(path));
    if (!text) return std::move(text).error();
    // The atomic writer creates the folder chain and reports a failure there as naming the folder.
    return write_file_atomically_or_error(path, *text);
}

Result<Config> update_config(const std::filesystem::path& home, const FileEdit<Config>& edit) {
    return locked_update<Config>(
        config_lock_path(home), LockWait::wait, [&] { return load_config(home); },
        [&](const Config& config) { return save_config(home, config); }, edit);
}

std::optional<std::string> configured_default(const std::map<RuntimeKind, std::string>& defaults,
                                              RuntimeKind kind) {
    const auto found = defaults.find(kind);
    if (found == defaults.end()) return std::nullopt;
    return found->second;
}

bool is_configured_default(const std::map<RuntimeKind, std::string>& defaults, RuntimeKind kind,
                           std::string_view version_text) {
    const auto found = defaults.find(kind);
    return found != defaults.end() && found->second == version_text;
}

}  // namespace zavlin
