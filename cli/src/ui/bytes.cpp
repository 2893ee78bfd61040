#include "ui/bytes.hpp"

#include <array>
#include <cstdio>
#include <string_view>

namespace zavlin {

std::string format_bytes(std::uint64_t bytes) {
    static constexpr std::array<std::string_view, 5> k_units = {"B", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    std::size_t exponent = 0;
    while (value >= 1024.0 && exponent < 4) {
        value *= 0.0009765625;
        ++exponent;
    }
    if (exponent == 0) return std::to_string(bytes) + " B";
    // printf rounds the exact binary value, ties to even, which is the rounding wanted here.
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.1f %s", value, k_units[exponent].data());
    return buffer.data();
}

}  // namespace zavlin
