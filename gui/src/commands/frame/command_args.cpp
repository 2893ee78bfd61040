/*
 * Decodes one command's arguments from its CommandCall. Each public reader looks its key up
 * through find, checks the JSON type, and returns either the value or a CommandError built by
 * invalid. missing and wrong_type only fill in invalid's reason, so every error text names both
 * the key and the command. CommandArgs holds a reference to the call, so the call must outlive it.
 */
#include "commands/frame/command_args.hpp"

#include <fmt/format.h>

namespace zavlin::gui {

const nlohmann::json* CommandArgs::find(std::string_view key) const {
    // When the args are not an object (an array or null, say), every key looks missing. For
    // example, remote_versions with [] reports its runtime key as missing.
    if (!m_call.args.is_object()) return nullptr;
    const auto found = m_call.args.find(key);
    return found == m_call.args.end() ? nullptr : &*found;
}

CommandError CommandArgs::invalid(std::string_view key, std::string_view reason) const {
    return CommandError(
        fmt::format("invalid args `{}` for command `{}`: {}", key, m_call.name, reason));
}

CommandError CommandArgs::missing(std::string_view key) const {
    // The command name appears twice in the final text: once from invalid's frame and once inside
    // this reason.
    return invalid(key, fmt::format("command {} missing required key {}", m_call.name, key));
}

CommandError CommandArgs::wrong_type(std::string_view key, const nlohmann::json& value,
                                     std::string_view expected) const {
    // type_name gives nlohmann's JSON type names such as "string", "number", "boolean" or "null",
    // which become the first half of the reason.
    return invalid(key, fmt::format("invalid type: {}, expected {}", value.type_name(), expected));
}

Expected<std::string, CommandError> CommandArgs::text(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr) return missing(key);
    if (!value->is_string()) return wrong_type(key, *value, "a string");
    return value->get<std::string>();
}

Expected<bool, CommandError> CommandArgs::flag(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr) return missing(key);
    if (!value->is_boolean()) return wrong_type(key, *value, "a boolean");
    return value->get<bool>();
}

// The first item that is not a string stops decoding. The error names the array's key, not the
// item's index, so {"node@20", 20} gives "invalid type: number, expected a string".
Expected<std::vector<std::string>, CommandError> CommandArgs::texts(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr) return missing(key);
    if (!value->is_array()) return wrong_type(key, *value, "an array of strings");
    std::vector<std::string> items;
    for (const nlohmann::json& item : *value) {
        if (!item.is_string()) return wrong_type(key, item, "a string");
        items.push_back(item.get<std::string>());
    }
    return items;
}

Expected<std::optional<std::string>, CommandError> CommandArgs::optional_text(
    std::string_view key) const {
    const nlohmann::json* value = find(key);
    // A missing key and a null both give none. Only a value of some other type is an error.
    if (value == nullptr || value->is_null()) return std::optional<std::string>();
    if (!value->is_string()) return wrong_type(key, *value, "a string or null");
    return std::optional<std::string>(value->get<std::string>());
}

}  // namespace zavlin::gui
