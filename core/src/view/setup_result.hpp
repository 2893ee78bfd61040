#pragma once
// SetupResult: what the desktop setup did to the home folder and the user's shell.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "util/json_record.hpp"

namespace zavlin {

// Fields in the order they are serialized; an absent value is written as null, never left out.
struct SetupResult {
    std::uint64_t shims = 0;                       // bin entries made, one per managed command
    std::optional<std::string> shell;              // "zsh", "bash", "fish" when the block step ran
    std::optional<std::string> rc_file;            // the rc file, as text, when the block step ran
    std::optional<std::string> rc_outcome;         // "added", "unchanged", "updated"
    std::optional<std::string> installed_runtime;  // "node 22.11.0" when this setup installed it
    bool needs_new_terminal = false;               // the block step ran

    bool operator==(const SetupResult&) const = default;
};

template <>
struct JsonRecord<SetupResult> {
    static constexpr std::string_view name = "SetupResult";
    static constexpr auto fields = std::tuple{
        json_field("shims", &SetupResult::shims),
        json_field_or_default("shell", &SetupResult::shell),
        json_field_or_default("rc_file", &SetupResult::rc_file),
        json_field_or_default("rc_outcome", &SetupResult::rc_outcome),
        json_field_or_default("installed_runtime", &SetupResult::installed_runtime),
        json_field("needs_new_terminal", &SetupResult::needs_new_terminal),
    };
};

}  // namespace zavlin
