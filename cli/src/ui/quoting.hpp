#pragma once
// Quoting of texts and paths for display and for CSV.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace zavlin {

// `text` unchanged when it holds only ASCII letters, digits and "-./@_" (so "" stays ""),
// else wrapped in single quotes with every "'" written as "'\''".
std::string shell_quote(std::string_view text);

// `text` wrapped in double quotes, inner double quotes doubled, when it holds a comma, a double
// quote or a line feed; else unchanged.
std::string csv_field(std::string_view text);

// The paths as text (invalid UTF-8 shown as U+FFFD), joined with ", ".
std::string join_paths(std::span<const std::filesystem::path> paths);

}  // namespace zavlin
