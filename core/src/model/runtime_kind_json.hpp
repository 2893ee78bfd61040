#pragma once
// RuntimeKind in JSON documents: its five text forms, as values and as object keys.

#include <span>
#include <string_view>

#include "model/runtime_kind.hpp"

namespace zavlin {

// "node", "bun", "deno", "pnpm", "yarn" (found by the JSON record layer; see util/json_record.hpp).
std::span<const std::string_view> json_enum_names(RuntimeKind);

}  // namespace zavlin
