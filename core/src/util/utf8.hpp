#pragma once
// UTF-8 validation, lossy decoding and escaping.

#include <string>
#include <string_view>

namespace zavlin {

// True when `bytes` is well-formed UTF-8 (no overlongs, surrogates or code points above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// `bytes` with every maximal invalid subsequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Whether newline and tab pass through `terminal_escaped`: a message may span lines, a name or a
// path in a table row may not.
enum class LineBreaks { escape, keep };

// `text` safe to show on a terminal: the C0 controls (newline and tab too unless `line_breaks`
// keeps them), DEL and bytes that are not part of well-formed UTF-8 are written as "\xNN" (two
// lowercase hex digits), the C1 controls (U+0080 to U+009F) as "\u{NN}", so that a name cannot
// move the cursor or change the terminal's state and text which is not UTF-8 is shown byte for
// byte.
std::string terminal_escaped(std::string_view text, LineBreaks line_breaks = LineBreaks::escape);

}  // namespace zavlin
