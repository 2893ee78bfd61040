#pragma once
// Colour for terminal output, and the width of text that may carry colour codes.

#include <cstddef>
#include <string>
#include <string_view>

namespace zavlin {

// True when standard output is a terminal, asked on every call. The one place colour is decided:
// text for standard error follows the same rule.
bool colour_enabled();

// "\x1b[{code}m{text}\x1b[0m", whatever the output is.
std::string sgr_wrap(std::string_view text, std::string_view code);

// `text` wrapped in the SGR `code` when colour is enabled, else `text` unchanged.
std::string paint(std::string_view text, std::string_view code);

std::string dim(std::string_view text);     // code "2": table headers, secondary notes
std::string bold(std::string_view text);    // code "1": emphasis
std::string red(std::string_view text);     // code "1;31": "error:", failures
std::string green(std::string_view text);   // code "1;32": successes
std::string yellow(std::string_view text);  // code "1;33": warnings

// The Unicode scalar values of `text`; an ESC and everything up to and including the next "m"
// count nothing. No wide-character or combining-mark rules.
std::size_t visible_width(std::string_view text);

}  // namespace zavlin
