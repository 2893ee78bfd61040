#include "checksum/base64.hpp"

#include <array>
#include <cstdint>

namespace zavlin {
namespace {

constexpr std::string_view k_alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six bits each character stands for; -1 for characters outside the alphabet.
constexpr std::array<std::int8_t, 256> k_sextets = [] {
    std::array<std::int8_t, 256> sextets{};
    sextets.fill(-1);
    for (std::size_t i = 0; i < k_alphabet.size(); ++i) {
        sextets[static_cast<unsigned char>(k_alphabet[i])] = static_cast<std::int8_t>(i);
    }
    return sextets;
}();

}  // namespace

std::string base64_encode(std::span<const unsigned char> bytes) {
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

std::optional<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int bit_count = 0;
    for (const char c : text.substr(0, text.size() - padding)) {
        const int sextet = k_sextets[static_cast<unsigned char>(c)];
        if (sextet < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(sextet);
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            bytes.push_back(static_cast<char>((bits >> bit_count) & 0xff));
        }
    }
    // What is left over must be zero bits, so that every text has one decoding only.
    if ((bits & ((1u << bit_count) - 1)) != 0) return std::nullopt;
    return bytes;
}

}  // namespace zavlin
