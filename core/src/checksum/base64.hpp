#pragma once
// Standard base64 (RFC 4648 section 4, "+" and "/", "=" padding), as npm integrity values and
// minisign keys and signatures use.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zavlin {

std::string base64_encode(std::span<const unsigned char> bytes);

// The bytes `text` encodes; nothing when it is not canonical base64: a length that is not a
// multiple of four, a character outside the alphabet (whitespace included), padding anywhere
// but at the end, or non-zero bits in the last character before the padding. So every byte
// string has exactly one text that decodes to it.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace zavlin
