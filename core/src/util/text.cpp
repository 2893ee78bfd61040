/*
 * Trims and splits UTF-8 text at Unicode white space, decoding one code point at a time, forward
 * with decode_at or backward with decode_before. A byte that does not start a well-formed,
 * shortest-form sequence decodes as U+FFFD with length 1, which is not space, so malformed bytes
 * are kept. Results are views into the caller's text.
 */
#include "util/text.hpp"

#include <cstdint>

namespace zavlin {
namespace {

// Decodes the well-formed code point at `i` and its length; malformed bytes decode as U+FFFD
// (never white space) with length 1. Overlong forms are malformed: "\xC0\xA0" is not a space.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t* len) {
    const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t b0 = b(i);
    *len = 1;
    if (b0 < 0x80) return b0;
    // The lead byte fixes the length: 0xC0 to 0xDF gives 2, 0xE0 to 0xEF gives 3, 0xF0 to 0xF7
    // gives 4; continuation bytes and 0xF8 upward start nothing.
    const std::size_t n = b0 >= 0xF8 ? 0 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return 0xFFFD;
    // Worked: for E3 80 80, n is 3, the mask 0x7F>>3 keeps 0x03, and two six-bit shifts give
    // 0x3000.
    char32_t c = b0 & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (b(i + k) & 0x3F);
    }
    constexpr char32_t k_shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < k_shortest[n]) return 0xFFFD;
    *len = n;
    return c;
}

// Length of the code point that ends just before `end`, with its value.
char32_t decode_before(std::string_view s, std::size_t end, std::size_t* len) {
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<std::uint8_t>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t n = 0;
    const char32_t c = decode_at(s, start, &n);
    if (start + n != end) {
        *len = 1;
        return 0xFFFD;
    }
    *len = n;
    return c;
}

}  // namespace

bool is_unicode_space(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trim_start(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n = 0;
        if (!is_unicode_space(decode_at(text, i, &n))) break;
        i += n;
    }
    return text.substr(i);
}

std::string_view trim_end(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0) {
        std::size_t n = 0;
        if (!is_unicode_space(decode_before(text, end, &n))) break;
        end -= n;
    }
    return text.substr(0, end);
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

std::vector<std::string_view> split_whitespace(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t i = 0, start = 0;
    bool in_piece = false;
    while (i < text.size()) {
        std::size_t n = 0;
        const bool space = is_unicode_space(decode_at(text, i, &n));
        // A piece is pushed only when space follows it, or after the loop, so runs of space never
        // give empty pieces.
        if (space && in_piece) pieces.push_back(text.substr(start, i - start));
        if (!space && !in_piece) start = i;
        in_piece = !space;
        i += n;
    }
    if (in_piece) pieces.push_back(text.substr(start));
    return pieces;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace zavlin
