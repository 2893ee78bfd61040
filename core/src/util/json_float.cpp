#include "util/json_float.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace zavlin {

nlohmann::ordered_json float_json_value(float value) {
    if (!std::isfinite(value)) return nullptr;
    std::array<char, 64> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    const std::string text(buffer.data(), written.ptr);
    // A whole text ("7", "-3") is kept as an integer, since a double would print as "7.0".
    if (text.find_first_of(".eE") == std::string::npos) {
        std::int64_t whole = 0;
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), whole);
        if (parsed.ec == std::errc{} && parsed.ptr == text.data() + text.size()) return whole;
    }
    // The double nearest to the float's shortest text prints back as that text.
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace zavlin
