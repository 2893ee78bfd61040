#pragma once
// The advisory severity scale, in ascending order (comparisons use this order).

#include <cstdint>
#include <optional>
#include <string_view>

namespace zavlin {

enum class Severity : std::uint8_t { unknown, low, medium, high, critical };

// "unknown", "low", "medium", "high", "critical".
std::string_view severity_name(Severity severity);

// Exactly one of the five names (case-sensitive); nothing otherwise.
std::optional<Severity> severity_from_name(std::string_view name);

}  // namespace zavlin
