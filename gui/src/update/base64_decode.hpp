#pragma once
// Strict decoding of standard base64 (RFC 4648 section 4: "+" and "/", "=" padding required).

#include <optional>
#include <string>
#include <string_view>

namespace zavlin {

// The bytes `text` encodes; nothing when it is not canonical base64: a length that is not a
// multiple of four, a character outside the alphabet (whitespace included), padding anywhere
// but at the end, or non-zero bits in the last character before the padding.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace zavlin
