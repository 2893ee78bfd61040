#pragma once
// File-system paths in JSON documents: written as their text, every invalid UTF-8 sequence
// replaced by U+FFFD (a document holds text only, so one odd folder name cannot make the whole
// document unwritable), and read as the text given.

#include <filesystem>

#include "util/json_record.hpp"
#include "util/path_text.hpp"

namespace zavlin {

template <>
struct JsonCodec<std::filesystem::path> {
    static Expected<std::filesystem::path, JsonError> read(const JsonNode& node) {
        if (node.type() != JsonNode::Type::string) return json_detail::invalid_type(node, "a path");
        return std::filesystem::path(node.as_string());
    }
    static nlohmann::ordered_json write(const std::filesystem::path& value) {
        return path_to_text(value);
    }
};

}  // namespace zavlin
