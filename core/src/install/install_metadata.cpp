/*
 * Formats the installed_at text and writes runtime metadata as JSON through the atomic writer.
 */
#include "install/install_metadata.hpp"

#include <chrono>

#include "model/home.hpp"

namespace zavlin {

std::string installed_at_text(TimePoint at) {
    // Flooring drops the fraction, so 12.9 seconds become 12.
    const auto whole_seconds = std::chrono::floor<std::chrono::seconds>(at);
    return format_rfc3339_utc(whole_seconds).value_or("1970-01-01T00:00:00Z");
}

Result<void> write_runtime_metadata(const std::filesystem::path& folder,
                                    const RuntimeMetadata& metadata) {
    auto text = encode_runtime_metadata(metadata);
    if (!text) {
        // A JSON error is relabelled "runtime metadata" and keeps its source; other errors pass
        // through unchanged.
        if (const auto* json = text.error().get_if<CoreError::Json>()) {
            return CoreError::Json{"runtime metadata", json->source};
        }
        return text.error();
    }
    return write_file_atomically_or_error(folder / k_metadata_file_name, *text);
}

}  // namespace zavlin
