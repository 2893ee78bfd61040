#pragma once
// Severity in JSON documents: exactly its five names.

#include <span>
#include <string_view>

#include "model/severity.hpp"

namespace zavlin {

// "unknown", "low", "medium", "high", "critical" (found by the JSON record layer).
std::span<const std::string_view> json_enum_names(Severity);

}  // namespace zavlin
