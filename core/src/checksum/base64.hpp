#pragma once
// Standard base64 (RFC 4648 section 4, "+" and "/", "=" padding), as npm integrity values use.

#include <span>
#include <string>

namespace zavlin {

std::string base64_encode(std::span<const unsigned char> bytes);

}  // namespace zavlin
