#pragma once
// Reading the wire records of the release feeds, field by field, with the messages the feed
// parse errors quote ("invalid length 0, expected struct Release with 4 elements").
//
// A record is an object (unknown keys skipped, a key given twice an error, a missing required
// key an error) or an array of its values in field order (at least the required ones, at most
// one per field).

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

#include "util/expected.hpp"
#include "util/json_codec.hpp"
#include "util/json_error.hpp"
#include "util/json_node.hpp"

namespace zavlin {

struct StructShape {
    std::string_view name;                     // "Release"
    std::span<const std::string_view> fields;  // keys in field order
    std::size_t required = 0;                  // the first `required` fields must be given
};

using StructFieldReader =
    std::function<Expected<void, JsonError>(std::size_t field, const JsonNode& value)>;

// Calls `read_field` for every field given in `node`, in document order.
Expected<void, JsonError> read_struct(const JsonNode& node, const StructShape& shape,
                                      const StructFieldReader& read_field);

using SequenceItemReader = std::function<Expected<void, JsonError>(const JsonNode& item)>;

// Reads `node` as an array whose items are read by `read_item`.
Expected<void, JsonError> read_sequence(const JsonNode& node, const SequenceItemReader& read_item);
// Parses `text` as one JSON document and reads it with read_sequence.
Expected<void, JsonError> read_sequence_document(std::string_view text,
                                                 const SequenceItemReader& read_item);

// Reads `value` with its JSON codec into `target`.
template <class T>
Expected<void, JsonError> read_value_into(T& target, const JsonNode& value) {
    auto read = JsonCodec<T>::read(value);
    if (!read) return std::move(read).error();
    target = std::move(*read);
    return {};
}

}  // namespace zavlin
