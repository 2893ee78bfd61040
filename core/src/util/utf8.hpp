#pragma once
// UTF-8 validation and lossy decoding.

#include <string>
#include <string_view>

namespace zavlin {

// True when `bytes` is well-formed UTF-8 (no overlongs, surrogates or code points above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// `bytes` with every maximal invalid subsequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace zavlin
