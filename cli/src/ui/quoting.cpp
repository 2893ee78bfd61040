/*
 * Gives texts their shell, CSV and terminal forms. shell_quote passes through texts made of a
 * small ASCII set and single-quotes everything else, csv_field quotes a field only when needed,
 * and the display functions send texts and path bytes through terminal_escaped.
 */
#include "ui/quoting.hpp"

#include <algorithm>

#include "login_shell/shell_quote.hpp"
#include "util/utf8.hpp"

namespace zavlin {
namespace {

// ASCII only: every byte of a multi-byte UTF-8 character fails this test, so "café" is quoted.
bool is_shell_safe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '/' || c == '@' || c == '_';
}

}  // namespace

std::string shell_quote(std::string_view text) {
    if (std::all_of(text.begin(), text.end(), is_shell_safe)) return std::string(text);
    return posix_single_quoted(text);
}

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        // Each inner double quote is written twice, so "hi" inside a field becomes ""hi"".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string display_text(std::string_view text) {
    return terminal_escaped(text);
}

std::string display_path(const std::filesystem::path& path) {
    return display_text(path.native());
}

std::string join_paths(std::span<const std::filesystem::path> paths) {
    std::string out;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) out += ", ";
        out += display_path(paths[i]);
    }
    return out;
}

}  // namespace zavlin
