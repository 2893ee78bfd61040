/*
 * Maps each RuntimeKind to its text name and its slice of command names through constant tables
 * indexed by the enum's underlying value, so every table must list kinds in enum order.
 * parse_runtime_kind trims and lower-cases user text and accepts the alias "nodejs". After that it
 * applies the exact match that runtime_kind_from_name uses.
 */
#include "model/runtime_kind.hpp"

#include <algorithm>

#include "util/text.hpp"

namespace zavlin {
namespace {

constexpr std::array<std::string_view, 5> k_names = {"node", "bun", "deno", "pnpm", "yarn"};

// Grouped by kind in kind order; k_command_ranges gives each kind's slice.
constexpr std::array<std::string_view, 10> k_commands = {
    "node", "npm", "npx", "corepack", "bun", "bunx", "deno", "pnpm", "pnpx", "yarn"};
// Pairs of (start, count) into k_commands. Node takes four names from index 0 and bun two from
// index 4. Each start is the previous start plus its count, so yarn's slice ends at 10.
constexpr std::array<std::pair<std::size_t, std::size_t>, 5> k_command_ranges = {
    {{0, 4}, {4, 2}, {6, 1}, {7, 2}, {9, 1}}};

// Sorted at compile time using string_view's bytewise ordering.
constexpr std::array<std::string_view, 10> k_sorted_commands = [] {
    auto sorted = k_commands;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}();

}  // namespace

std::string_view runtime_kind_name(RuntimeKind kind) { return k_names[static_cast<std::size_t>(kind)]; }

std::optional<RuntimeKind> runtime_kind_from_name(std::string_view name) {
    for (RuntimeKind kind : k_all_kinds)
        if (runtime_kind_name(kind) == name) return kind;
    return std::nullopt;
}

Result<RuntimeKind> parse_runtime_kind(std::string_view text) {
    const std::string name = ascii_lower(trim(text));
    if (name == "nodejs") return RuntimeKind::node;
    if (auto kind = runtime_kind_from_name(name)) return *kind;
    return CoreError::UnknownRuntime{name};
}

std::span<const std::string_view> managed_commands(RuntimeKind kind) {
    const auto [start, count] = k_command_ranges[static_cast<std::size_t>(kind)];
    return std::span<const std::string_view>(k_commands).subspan(start, count);
}

std::span<const std::string_view> sorted_managed_commands() { return k_sorted_commands; }

}  // namespace zavlin
