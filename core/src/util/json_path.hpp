#pragma once
// File-system paths in JSON documents: written and read as their text. Writing a path that is not
// valid UTF-8 fails when the document is dumped.

#include <filesystem>

#include "util/json_record.hpp"

namespace zavlin {

template <>
struct JsonCodec<std::filesystem::path> {
    static Expected<std::filesystem::path, JsonError> read(const JsonNode& node) {
        if (node.type() != JsonNode::Type::string) return json_detail::invalid_type(node, "a path");
        return std::filesystem::path(node.as_string());
    }
    static nlohmann::ordered_json write(const std::filesystem::path& value) { return value.native(); }
};

}  // namespace zavlin
