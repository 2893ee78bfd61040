#pragma once
// Quoting and escaping of texts and paths for display, and quoting for CSV.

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

// A text from outside (a project's name, a line of a file) as a terminal may show it: control
// characters, newlines included, and bytes that are not UTF-8 written as escapes
// (terminal_escaped), so that it can neither drive the terminal nor break a line.
std::string display_text(std::string_view text);

// A path's bytes as display_text shows them.
std::string display_path(const std::filesystem::path& path);

// The paths as display_path shows them, joined with ", ".
std::string join_paths(std::span<const std::filesystem::path> paths);

}  // namespace zavlin
