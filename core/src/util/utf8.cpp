#include "util/utf8.hpp"

#include <cstdint>

namespace zavlin {
namespace {

constexpr std::string_view k_replacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at `i`, or 0 when none starts there. A return of
// 0 with `*bad_len` set tells how many bytes form the maximal invalid prefix (at least 1).
std::size_t sequence_length(std::string_view s, std::size_t i, std::size_t* bad_len) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t b0 = byte(i);
    *bad_len = 1;
    if (b0 < 0x80) return 1;
    std::size_t need = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size()) return 0;
        const std::uint8_t b = byte(i + k);
        const std::uint8_t min = k == 1 ? lo : 0x80;
        const std::uint8_t max = k == 1 ? hi : 0xBF;
        if (b < min || b > max) return 0;
        *bad_len = k + 1;
    }
    return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t bad = 0;
        const std::size_t n = sequence_length(bytes, i, &bad);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t bad = 0;
        const std::size_t n = sequence_length(bytes, i, &bad);
        if (n == 0) {
            out += k_replacement;
            // The maximal prefix of a well-formed sequence is replaced as one unit.
            i += bad;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string terminal_escaped(std::string_view text, LineBreaks line_breaks) {
    static constexpr std::string_view k_hex = "0123456789abcdef";
    const auto hex = [](std::string& out, std::uint8_t byte) {
        out += k_hex[byte >> 4];
        out += k_hex[byte & 0xF];
    };
    const bool keep_breaks = line_breaks == LineBreaks::keep;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t bad = 0;
        const std::size_t n = sequence_length(text, i, &bad);
        const auto lead = static_cast<std::uint8_t>(text[i]);
        if (n == 0) {
            out += "\\x";
            hex(out, lead);
            ++i;
            continue;
        }
        if (n == 1) {
            const bool line_break = lead == '\n' || lead == '\t';
            const bool control = lead < 0x20 || lead == 0x7F;
            if (control && !(line_break && keep_breaks)) {
                out += "\\x";
                hex(out, lead);
            } else {
                out += text[i];
            }
        } else if (lead == 0xC2 && static_cast<std::uint8_t>(text[i + 1]) < 0xA0) {
            out += "\\u{";
            hex(out, static_cast<std::uint8_t>(text[i + 1]));
            out += '}';
        } else {
            out.append(text.substr(i, n));
        }
        i += n;
    }
    return out;
}

}  // namespace zavlin
