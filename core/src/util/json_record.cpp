/*
 * Turns a built JSON value into document text, and builds the messages the record codec reports
 * for duplicate, missing and surplus fields.
 */
#include "util/json_record.hpp"

#include <fmt/format.h>

namespace zavlin {

Expected<std::string, JsonError> dump_json(const nlohmann::ordered_json& value, JsonStyle style) {
    // nlohmann takes an indent of -1 as its compact one-line form.
    const int indent = style == JsonStyle::pretty ? 2 : -1;
    try {
        // ensure_ascii false keeps non-ASCII text as its bytes, and the strict handler throws on
        // text that is not UTF-8 rather than replacing it.
        return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
    } catch (const nlohmann::ordered_json::exception& error) {
        // The only failure of dump: a text that is not UTF-8 ("invalid UTF-8 byte at index ...").
        std::string_view text = error.what();
        // Drops the library's bracketed exception id so only the message remains; line and column
        // 0 mark an error that has no position.
        if (auto bracket = text.find("] "); bracket != text.npos) text.remove_prefix(bracket + 2);
        return JsonError{std::string(text), 0, 0};
    }
}

namespace json_detail {

std::string duplicate_field(std::string_view name) {
    return fmt::format("duplicate field `{}`", name);
}

std::string missing_field(std::string_view name) {
    return fmt::format("missing field `{}`", name);
}

JsonError too_many_values(const JsonNode& extra, std::string_view record, std::size_t fields) {
    return extra.error(fmt::format("invalid length, expected {} with at most {} values",
                                   record_expectation(record), fields));
}

std::string record_expectation(std::string_view record) {
    return fmt::format("record `{}`", record);
}

}  // namespace json_detail
}  // namespace zavlin
