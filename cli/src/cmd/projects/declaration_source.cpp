/*
 * Builds the JSON object for where a declaration came from; a file path whose bytes are not valid
 * UTF-8 makes the whole conversion fail, as JSON can only hold text.
 */
#include "cmd/projects/declaration_source.hpp"

#include "util/utf8.hpp"

namespace zavlin {

DeclarationSource declaration_source(const Declaration& declaration) {
    return {declaration.source_kind, declaration.source, declaration.declared};
}

Expected<nlohmann::ordered_json, CliError> path_json(const std::filesystem::path& path) {
    if (!is_valid_utf8(path.native())) return CliError("path contains invalid UTF-8 characters");
    return nlohmann::ordered_json(path.native());
}

Expected<nlohmann::ordered_json, CliError> declaration_source_json(
    const DeclarationSource& source) {
    // Stays null when there is no file, so the "file" key is still written.
    nlohmann::ordered_json file = nullptr;
    if (source.file) {
        auto text = path_json(*source.file);
        if (!text) return std::move(text).error();
        file = std::move(*text);
    }
    // An ordered_json keeps insertion order, so the keys print as kind, file, raw.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["kind"] = std::string(source_kind_name(source.kind));
    object["file"] = std::move(file);
    object["raw"] = source.raw;
    return object;
}

}  // namespace zavlin
