#include "login_shell/shell_quote.hpp"

#include <algorithm>

namespace zavlin {
namespace {

bool is_control(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

std::string hex_escape(char c) {
    constexpr std::string_view digits = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(c);
    return std::string("\\x") + digits[byte >> 4] + digits[byte & 0xf];
}

}  // namespace

// A quote closes the word, adds an escaped quote and reopens it.
std::string posix_single_quoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

namespace {

// $'...' keeps the word on one line when the text holds a line break or another control
// character. Two hex digits always, so a following digit of the text is never taken in.
std::string posix_ansi_c_quoted(std::string_view text) {
    std::string out = "$'";
    for (const char c : text) {
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += c;
        } else if (is_control(c)) {
            out += hex_escape(c);
        } else {
            out += c;
        }
    }
    return out + "'";
}

// fish knows only \\ and \' inside single quotes; a control character is written as an escape
// between two quoted parts, which fish joins into one word.
std::string fish_quoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += c;
        } else if (is_control(c)) {
            out += "'" + hex_escape(c) + "'";
        } else {
            out += c;
        }
    }
    return out + "'";
}

}  // namespace

bool fits_double_quotes(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        return c == '"' || c == '$' || c == '`' || c == '\\' || c == '!' || is_control(c);
    });
}

std::string quote_word(Shell shell, std::string_view text) {
    if (shell == Shell::fish) return fish_quoted(text);
    if (std::any_of(text.begin(), text.end(), is_control)) return posix_ansi_c_quoted(text);
    return posix_single_quoted(text);
}

}  // namespace zavlin
