#pragma once
// Semantic versions in JSON documents: written and read as their text.

#include "model/semver.hpp"
#include "util/json_record.hpp"

namespace zavlin {

template <>
struct JsonCodec<Version> {
    static Expected<Version, JsonError> read(const JsonNode& node) {
        if (node.type() != JsonNode::Type::string) return json_detail::invalid_type(node, "a semantic version");
        if (auto version = parse_version(node.as_string())) return std::move(*version);
        return node.error("`" + node.as_string() + "` is not a semantic version");
    }
    static nlohmann::ordered_json write(const Version& value) { return version_to_string(value); }
};

}  // namespace zavlin
