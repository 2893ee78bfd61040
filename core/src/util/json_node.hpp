#pragma once
// A parsed JSON document as a tree that keeps what a plain JSON value forgets: the order of an
// object's keys, keys given more than once, and where each value stands in the text. The record
// layer (util/json_record.hpp) reads its rules off this tree.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "util/expected.hpp"
#include "util/json_error.hpp"

namespace zavlin {

// A place in the text: 1-based line and 1-based byte column.
struct JsonPosition {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

class JsonNode {
public:
    enum class Type : std::uint8_t {
        null,
        boolean,
        integer,
        unsigned_integer,
        floating,
        string,
        array,
        object
    };
    struct Member;

    JsonNode() = default;

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool is_null() const { return type() == Type::null; }
    bool is_number() const {
        return type() == Type::integer || type() == Type::unsigned_integer ||
               type() == Type::floating;
    }

    // Accessors for the matching type only (checked by the caller through type()).
    bool as_bool() const { return std::get<bool>(m_value); }
    // A negative integer; non-negative integers are unsigned.
    std::int64_t as_integer() const { return std::get<std::int64_t>(m_value); }
    std::uint64_t as_unsigned() const { return std::get<std::uint64_t>(m_value); }
    // Any number as a double.
    double as_double() const;
    const std::string& as_string() const { return std::get<std::string>(m_value); }
    const std::vector<JsonNode>& items() const { return std::get<std::vector<JsonNode>>(m_value); }
    // An object's keys in document order, repeats included.
    const std::vector<Member>& members() const { return std::get<std::vector<Member>>(m_value); }

    // A scalar's last character; an array's or object's opening bracket.
    JsonPosition position() const { return m_position; }
    // An array's or object's closing bracket; position() for a scalar.
    JsonPosition end_position() const { return m_end_position; }

    // An error with `text` at position().
    JsonError error(std::string text) const;
    // An error with `text` at end_position().
    JsonError error_at_end(std::string text) const;

private:
    friend class JsonTreeBuilder;
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string,
                 std::vector<JsonNode>, std::vector<Member>>
        m_value;
    JsonPosition m_position;
    JsonPosition m_end_position;
};

struct JsonNode::Member {
    std::string key;
    JsonPosition key_position;  // the key's closing quote
    JsonNode value;
};

// An error with `text` at `position`.
JsonError json_error_at(JsonPosition position, std::string text);

// How deep arrays and objects may nest; deeper documents are refused rather than risking the stack.
inline constexpr std::size_t k_json_max_depth = 128;

// Parses `text` as exactly one JSON value with only white space around it. Fails on a syntax
// error, trailing text, empty input ("end of input") or nesting deeper than k_json_max_depth.
Expected<JsonNode, JsonError> parse_json(std::string_view text);

}  // namespace zavlin
