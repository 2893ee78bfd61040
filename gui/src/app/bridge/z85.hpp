#pragma once
// Z85 (ZeroMQ RFC 32): bytes as text of 85 printable characters, five characters per four bytes.

#include <optional>
#include <span>
#include <string>

namespace zavlin::gui {

// The Z85 text of the bytes; nothing when their number is not a multiple of four.
std::optional<std::string> z85_encode(std::span<const unsigned char> bytes);

}  // namespace zavlin::gui
