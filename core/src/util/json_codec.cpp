/*
 * Holds the messages and checks that the JSON codecs share. Each reader checks a parsed JsonNode's
 * type and value, and on failure returns an error placed at the node through node.error, or at a
 * key's position through json_error_at. describe names what a node holds for "invalid type" and
 * "invalid value" messages, and printable escapes control bytes in quoted text. read_enum accepts
 * either a bare name or a one-key object whose value is null, and hands the key to read_enum_key.
 */
#include "util/json_codec.hpp"

#include <fmt/format.h>

namespace zavlin {

namespace json_detail {
namespace {

// Control characters are shown escaped so that a message never carries terminal controls.
std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            out += fmt::format("\\u{:04x}", byte);
        else
            out += c;
    }
    return out;
}

std::string describe(const JsonNode& node) {
    switch (node.type()) {
        case JsonNode::Type::null:
            return "null";
        case JsonNode::Type::boolean:
            return fmt::format("boolean `{}`", node.as_bool());
        case JsonNode::Type::integer:
            return fmt::format("integer `{}`", node.as_integer());
        case JsonNode::Type::unsigned_integer:
            // Non-negative numbers are stored unsigned, so both integer kinds are described the
            // same way.
            return fmt::format("integer `{}`", node.as_unsigned());
        case JsonNode::Type::floating:
            return fmt::format("floating point `{}`", node.as_double());
        case JsonNode::Type::string:
            return fmt::format("string \"{}\"", printable(node.as_string()));
        case JsonNode::Type::array:
            return "array";
        case JsonNode::Type::object:
            return "object";
    }
    return "value";
}

std::string unknown_variant(std::string_view text, std::span<const std::string_view> names) {
    std::string expected;
    // Names read as `a`, `a` or `b`, or one of `a`, `b`, `c`; an empty list also takes the last
    // branch and gives "one of " with nothing after it.
    if (names.size() == 1) {
        expected = fmt::format("`{}`", names[0]);
    } else if (names.size() == 2) {
        expected = fmt::format("`{}` or `{}`", names[0], names[1]);
    } else {
        expected = "one of ";
        for (std::size_t i = 0; i < names.size(); ++i)
            expected += fmt::format("{}`{}`", i == 0 ? "" : ", ", names[i]);
    }
    return fmt::format("unknown variant `{}`, expected {}", printable(text), expected);
}

std::optional<std::size_t> find_name(std::string_view text,
                                     std::span<const std::string_view> names) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) return i;
    return std::nullopt;
}

std::string integer_range(std::string_view min, std::string_view max) {
    return fmt::format("an integer from {} to {}", min, max);
}

}  // namespace

JsonError invalid_type(const JsonNode& node, std::string_view expected) {
    return node.error(fmt::format("invalid type: {}, expected {}", describe(node), expected));
}

Expected<std::int64_t, JsonError> read_signed(const JsonNode& node, std::int64_t min,
                                              std::int64_t max) {
    const std::string range = integer_range(std::to_string(min), std::to_string(max));
    // A negative value arrives as integer and is checked against both bounds; a non-negative one
    // arrives as unsigned and is checked only against max. For an 8-bit signed type, 200 fails
    // with "invalid value: integer `200`, expected an integer from -128 to 127".
    if (node.type() == JsonNode::Type::integer) {
        if (node.as_integer() >= min && node.as_integer() <= max) return node.as_integer();
    } else if (node.type() == JsonNode::Type::unsigned_integer) {
        if (node.as_unsigned() <= static_cast<std::uint64_t>(max))
            return static_cast<std::int64_t>(node.as_unsigned());
    } else {
        return invalid_type(node, "an integer");
    }
    return node.error(fmt::format("invalid value: {}, expected {}", describe(node), range));
}

Expected<std::uint64_t, JsonError> read_unsigned(const JsonNode& node, std::uint64_t max) {
    if (node.type() == JsonNode::Type::unsigned_integer && node.as_unsigned() <= max)
        return node.as_unsigned();
    // A negative number arrives as integer and so falls to "invalid value" rather than "invalid
    // type": -1 for an 8-bit unsigned type expects an integer from 0 to 255.
    if (node.type() != JsonNode::Type::unsigned_integer && node.type() != JsonNode::Type::integer)
        return invalid_type(node, "an integer");
    return node.error(fmt::format("invalid value: {}, expected {}", describe(node),
                                  integer_range("0", std::to_string(max))));
}

Expected<std::size_t, JsonError> read_enum(const JsonNode& node,
                                           std::span<const std::string_view> names) {
    if (node.type() == JsonNode::Type::string) {
        if (auto index = find_name(node.as_string(), names)) return *index;
        return node.error(unknown_variant(node.as_string(), names));
    }
    // Any type other than string or object gets this plain message rather than an invalid-type
    // one.
    if (node.type() != JsonNode::Type::object) return node.error("expected value");
    // The object form: {"name": null}.
    const auto& members = node.members();
    if (members.size() != 1) return node.error("expected an object with a single key");
    const JsonNode::Member& member = members.front();
    auto index = read_enum_key(member, names);
    // A bad key's error is passed on as it is, so it points at the key rather than at the object.
    if (!index) return index;
    if (!member.value.is_null()) return invalid_type(member.value, "null");
    return *index;
}

Expected<std::size_t, JsonError> read_enum_key(const JsonNode::Member& member,
                                               std::span<const std::string_view> names) {
    if (auto index = find_name(member.key, names)) return *index;
    // The error sits at the key's closing quote.
    return json_error_at(member.key_position, unknown_variant(member.key, names));
}

}  // namespace json_detail
}  // namespace zavlin
