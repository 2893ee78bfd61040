#pragma once
// 32-bit floats in JSON documents: read from any number, written as the shortest decimal that
// reads back as the same float ("7.3", not 7.300000190734863), or null when not finite.

#include <nlohmann/json.hpp>

#include "util/json_codec.hpp"

namespace zavlin {

// The JSON number for `value`: an integer when its shortest text is whole ("7"), else a double
// that prints as that text; null for NaN and infinities.
nlohmann::ordered_json float_json_value(float value);

template <>
struct JsonCodec<float> {
    static Expected<float, JsonError> read(const JsonNode& node) {
        if (!node.is_number()) return json_detail::invalid_type(node, "a number");
        return static_cast<float>(node.as_double());
    }
    static nlohmann::ordered_json write(float value) { return float_json_value(value); }
};

}  // namespace zavlin
