#include "model/config.hpp"

#include <array>

#include "model/home.hpp"
#include "model/json_document.hpp"
#include "model/runtime_kind_json.hpp"
#include "util/json_record.hpp"
#include "util/path_text.hpp"
#include "util/read_file.hpp"
#include "util/utf8.hpp"

namespace zavlin {

std::span<const std::string_view> json_enum_names(GlobalPackagesMode) {
    static constexpr std::array<std::string_view, 2> names = {"isolated", "shared"};
    return names;
}

template <>
struct JsonRecord<Config> {
    static constexpr std::string_view name = "Config";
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
    auto bytes = read_file_if_exists(path);
    if (!bytes) return io_error_at(path, std::move(bytes).error());
    if (!bytes->has_value()) return Config{};
    const std::string& text = **bytes;
    if (!is_valid_utf8(text)) {
        return io_error_at(path, IoError{std::make_error_code(std::errc::illegal_byte_sequence),
                                         "stream did not contain valid UTF-8"});
    }
    return decode_json_document<Config>(text, path_to_text(path));
}

Result<void> save_config(const std::filesystem::path& home, const Config& config) {
    const std::filesystem::path path = config_path(home);
    auto text = encode_json_document(config, path_to_text(path));
    if (!text) return std::move(text).error();
    // The atomic writer creates the folder chain and reports a failure there as naming the folder.
    return write_file_atomically_or_error(path, *text);
}

}  // namespace zavlin
