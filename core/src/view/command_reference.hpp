#pragma once
// The command catalogue as JSON, the form both front ends hand out.

#include <nlohmann/json.hpp>

namespace zavlin {

// An array of one object per `CommandGroup`, in group order: {"commands": [...], "group":
// title}, each command {"detail", "examples", "group" (lower-case identifier), "name",
// "summary", "usage"}. Objects are key-sorted maps, so every dump lists keys in ascending byte
// order.
nlohmann::json command_reference_json();

}  // namespace zavlin
