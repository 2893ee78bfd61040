#pragma once
// One compact JSON object per line on standard output: the scripting form of `install --json`.

#include <nlohmann/json.hpp>

namespace zavlin {

// Writes `value` as compact JSON (object keys in ascending byte order, invalid UTF-8 replaced
// by U+FFFD) and "\n" to standard output under its lock, then flushes. Write errors are
// ignored.
void emit_json_line(const nlohmann::json& value);

}  // namespace zavlin
