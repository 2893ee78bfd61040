#pragma once
// UTF-8 validation, lossy decoding and escaping.

#include <string>
#include <string_view>

namespace zavlin {

// True when `bytes` is well-formed UTF-8 (no overlongs, surrogates or code points above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// `bytes` with every maximal invalid subsequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// `bytes` with every byte that is not part of a well-formed sequence written as "\xNN" (two
// lowercase hex digits), so that text which is not UTF-8 can be shown byte for byte.
std::string utf8_escaped(std::string_view bytes);

}  // namespace zavlin
