#pragma once
// The five runtime families, in the fixed order used for sorting and visiting everywhere.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "error/core_error.hpp"

namespace zavlin {

enum class RuntimeKind : std::uint8_t { node, bun, deno, pnpm, yarn };

inline constexpr std::array<RuntimeKind, 5> k_all_kinds = {
    RuntimeKind::node, RuntimeKind::bun, RuntimeKind::deno, RuntimeKind::pnpm, RuntimeKind::yarn};

// "node", "bun", "deno", "pnpm", "yarn".
std::string_view runtime_kind_name(RuntimeKind kind);
inline std::string runtime_kind_to_string(RuntimeKind kind) {
    return std::string(runtime_kind_name(kind));
}

// A name typed by a user: trimmed, ASCII case ignored, "nodejs" is node.
// Fails with CoreError::UnknownRuntime holding the trimmed, lower-cased text.
Result<RuntimeKind> parse_runtime_kind(std::string_view text);

// Exactly one of the five text forms (the JSON reader's rule); nothing otherwise.
std::optional<RuntimeKind> runtime_kind_from_name(std::string_view name);

// The command names the kind puts on PATH.
std::span<const std::string_view> managed_commands(RuntimeKind kind);

// The ten command names of all kinds, sorted bytewise.
std::span<const std::string_view> sorted_managed_commands();

}  // namespace zavlin
