#pragma once
// Decoding a command's arguments from the page's JSON object, one key at a time. A key that
// cannot be decoded stops the command before its body runs, with
// "invalid args `{key}` for command `{name}`: {reason}" where the reason is
// "command {name} missing required key {key}" for a missing key and the type mismatch otherwise
// ("invalid type: string, expected a boolean").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/frame/command_call.hpp"

namespace zavlin::gui {

class CommandArgs {
public:
    explicit CommandArgs(const CommandCall& call) : m_call(call) {}

    // A required string.
    Expected<std::string, CommandError> text(std::string_view key) const;
    // A required boolean.
    Expected<bool, CommandError> flag(std::string_view key) const;
    // A required array of strings.
    Expected<std::vector<std::string>, CommandError> texts(std::string_view key) const;
    // A string that may be missing or null (then none).
    Expected<std::optional<std::string>, CommandError> optional_text(std::string_view key) const;

private:
    // The key's value; null when the key is missing (or the arguments are not an object).
    const nlohmann::json* find(std::string_view key) const;
    CommandError invalid(std::string_view key, std::string_view reason) const;
    CommandError missing(std::string_view key) const;
    CommandError wrong_type(std::string_view key, const nlohmann::json& value,
                            std::string_view expected) const;

    const CommandCall& m_call;
};

}  // namespace zavlin::gui
