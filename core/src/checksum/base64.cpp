#include "checksum/base64.hpp"

#include <cstdint>

namespace zavlin {

std::string base64_encode(std::span<const unsigned char> bytes) {
    static constexpr char k_alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Whole groups of three bytes become four characters.
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        text += k_alphabet[(group >> 18) & 0x3f];
        text += k_alphabet[(group >> 12) & 0x3f];
        text += k_alphabet[(group >> 6) & 0x3f];
        text += k_alphabet[group & 0x3f];
    }
    // One or two bytes left over are padded with "=" to a full group.
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (rest == 2) group |= std::uint32_t{bytes[i + 1]} << 8;
        text += k_alphabet[(group >> 18) & 0x3f];
        text += k_alphabet[(group >> 12) & 0x3f];
        text += rest == 2 ? k_alphabet[(group >> 6) & 0x3f] : '=';
        text += '=';
    }
    return text;
}

}  // namespace zavlin
