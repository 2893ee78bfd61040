/*
 * Reads a JSON record into caller-owned fields and reads JSON arrays item by item. read_struct
 * accepts the record either as an object keyed by field name or as an array of values in field
 * order. It resolves each value to its index in shape.fields and passes the index and the node to
 * read_field, so the caller decides where each value goes. read_sequence_document parses text and
 * then defers to read_sequence. Every read stops at the first error a callback returns, and that
 * error is returned unchanged.
 */
#include "install/sources/struct_reader.hpp"

#include <fmt/format.h>

#include <vector>

#include "util/json_codec.hpp"
#include "util/json_record.hpp"

namespace zavlin {

Expected<void, JsonError> read_struct(const JsonNode& node, const StructShape& shape,
                                      const StructFieldReader& read_field) {
    const std::size_t count = shape.fields.size();
    // Marks the fields an object gave, so a repeated key and a missing required key can be found;
    // the array form never uses it.
    std::vector<bool> seen(count, false);
    if (node.type() == JsonNode::Type::array) {
        const auto& items = node.items();
        if (items.size() < shape.required)
            return node.error_at_end(
                fmt::format("invalid length {}, expected struct {} with {} elements", items.size(),
                            shape.name, count));
        // With 4 fields and required = 2, an array of 3 reads indices 0 to 2, an array of 5 fails
        // at items[4], and an array of 1 fails at the end of the array.
        if (items.size() > count) return items[count].error("trailing characters");
        for (std::size_t index = 0; index < items.size(); ++index)
            if (auto read = read_field(index, items[index]); !read) return read;
        return {};
    }
    if (node.type() != JsonNode::Type::object)
        return json_detail::invalid_type(node, fmt::format("struct {}", shape.name));
    for (const JsonNode::Member& member : node.members()) {
        std::size_t index = 0;
        while (index < count && shape.fields[index] != member.key) ++index;
        if (index == count) continue;
        if (seen[index])
            return json_error_at(member.key_position, json_detail::duplicate_field(member.key));
        seen[index] = true;
        if (auto read = read_field(index, member.value); !read) return read;
    }
    // Only the first `required` entries are checked, so required fields must come first in
    // shape.fields.
    for (std::size_t index = 0; index < shape.required; ++index)
        if (!seen[index]) return node.error_at_end(json_detail::missing_field(shape.fields[index]));
    return {};
}

Expected<void, JsonError> read_sequence(const JsonNode& node, const SequenceItemReader& read_item) {
    if (node.type() != JsonNode::Type::array) return json_detail::invalid_type(node, "a sequence");
    for (const JsonNode& item : node.items())
        if (auto read = read_item(item); !read) return read;
    return {};
}

Expected<void, JsonError> read_sequence_document(std::string_view text,
                                                 const SequenceItemReader& read_item) {
    auto root = parse_json(text);
    if (!root) return std::move(root).error();
    return read_sequence(*root, read_item);
}

}  // namespace zavlin
