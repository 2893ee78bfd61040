/*
 * Colour is decided on each call by whether standard output is a terminal. The named styles pass
 * fixed SGR codes to paint, which either wraps the text through sgr_wrap or returns it unchanged.
 * visible_width measures such wrapped text by skipping its escapes.
 */
#include "ui/paint.hpp"

#include <unistd.h>

namespace zavlin {

bool colour_enabled() {
    return ::isatty(STDOUT_FILENO) == 1;
}

std::string sgr_wrap(std::string_view text, std::string_view code) {
    std::string out;
    // The 7 extra bytes are "\x1b[" (2), "m" (1) and "\x1b[0m" (4).
    out.reserve(text.size() + code.size() + 7);
    out.append("\x1b[").append(code).append("m").append(text).append("\x1b[0m");
    return out;
}

std::string paint(std::string_view text, std::string_view code) {
    return colour_enabled() ? sgr_wrap(text, code) : std::string(text);
}

std::string dim(std::string_view text) {
    return paint(text, "2");
}
std::string bold(std::string_view text) {
    return paint(text, "1");
}
std::string red(std::string_view text) {
    return paint(text, "1;31");
}
std::string green(std::string_view text) {
    return paint(text, "1;32");
}
std::string yellow(std::string_view text) {
    return paint(text, "1;33");
}

std::size_t visible_width(std::string_view text) {
    std::size_t width = 0;
    bool in_escape = false;
    for (const char c : text) {
        if (in_escape) {
            // Every byte up to and including the next "m" is skipped, so an ESC with no later "m"
            // hides the rest of the text.
            in_escape = c != 'm';
            continue;
        }
        if (c == '\x1b') {
            in_escape = true;
            continue;
        }
        // Count lead bytes only: a UTF-8 continuation byte belongs to the scalar before it.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
    }
    return width;
}

}  // namespace zavlin
