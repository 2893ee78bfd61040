/*
 * Encodes bytes as Z85 four at a time, each group becoming five characters of the 85-character
 * alphabet.
 */
#include "app/bridge/z85.hpp"

#include <cstdint>

namespace zavlin::gui {

std::optional<std::string> z85_encode(std::span<const unsigned char> bytes) {
    static constexpr char k_alphabet[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
    // Inputs of 3 or 5 bytes return nothing; empty input gives empty text.
    if (bytes.size() % 4 != 0) return std::nullopt;
    std::string text;
    text.reserve(bytes.size() / 4 * 5);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        // Each group is a big-endian 32-bit number written as five base-85 digits.
        std::uint32_t value = (std::uint32_t{bytes[i]} << 24) |
                              (std::uint32_t{bytes[i + 1]} << 16) |
                              (std::uint32_t{bytes[i + 2]} << 8) | bytes[i + 3];
        char digits[5];
        // Digits are written from the last position back, least significant first. For 0xFFFFFFFF
        // = 4294967295 = 85 × 50529027, the last digit is alphabet[0], '0'.
        for (int d = 4; d >= 0; --d) {
            digits[d] = k_alphabet[value % 85];
            value /= 85;
        }
        text.append(digits, 5);
    }
    return text;
}

}  // namespace zavlin::gui
