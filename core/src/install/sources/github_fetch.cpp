/*
 * Downloads a repository's release list from the GitHub releases API page by page and joins the
 * pages into one JSON array. Each page is fetched, parsed with the project's JsonNode reader and
 * checked to be an array. Each element is converted to an nlohmann value, which keeps object keys
 * ordered, and the joined array is dumped compactly. Any fetch or parse failure ends the whole
 * fetch with that error.
 */
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "http/fetch.hpp"
#include "install/sources/github_source.hpp"
#include "util/json_codec.hpp"

namespace zavlin {
namespace {

// 100 per page and at most 3 pages caps the joined list at 300 releases.
constexpr int k_page_size = 100;
constexpr int k_max_pages = 3;

// A parsed value as a plain JSON value: object keys sorted, the later of a repeated key kept.
nlohmann::json to_plain_json(const JsonNode& node) {
    switch (node.type()) {
        case JsonNode::Type::null:
            return nullptr;
        case JsonNode::Type::boolean:
            return node.as_bool();
        case JsonNode::Type::integer:
            return node.as_integer();
        case JsonNode::Type::unsigned_integer:
            return node.as_unsigned();
        case JsonNode::Type::floating:
            return node.as_double();
        case JsonNode::Type::string:
            return node.as_string();
        case JsonNode::Type::array: {
            nlohmann::json array = nlohmann::json::array();
            for (const JsonNode& item : node.items()) array.push_back(to_plain_json(item));
            return array;
        }
        case JsonNode::Type::object: {
            nlohmann::json object = nlohmann::json::object();
            for (const JsonNode::Member& member : node.members())
                object[member.key] = to_plain_json(member.value);
            return object;
        }
    }
    return nullptr;
}

}  // namespace

Result<std::string> fetch_github_releases(const HttpAgent& agent, std::string_view api,
                                          std::string_view repository) {
    nlohmann::json joined = nlohmann::json::array();
    for (int page = 1; page <= k_max_pages; ++page) {
        const std::string url = fmt::format("{}/repos/{}/releases?per_page={}&page={}", api,
                                            repository, k_page_size, page);
        auto text = fetch_text(agent, url);
        if (!text) return std::move(text).error();
        const std::string label = fmt::format("{} releases page {}", repository, page);
        auto root = parse_json(*text);
        // The label names the page, e.g. "oven-sh/bun releases page 2", so a parse error points at
        // the page that failed.
        if (!root) return CoreError::Json{label, std::move(root).error()};
        if (root->type() != JsonNode::Type::array)
            return CoreError::Json{label, json_detail::invalid_type(*root, "a sequence")};
        for (const JsonNode& item : root->items()) joined.push_back(to_plain_json(item));
        // A short page is the last one. 99 releases stop after page 1, while exactly 100 take a
        // second, empty request to learn that.
        if (root->items().size() < static_cast<std::size_t>(k_page_size)) break;
    }
    try {
        // An indent of -1 gives compact text, and the strict handler makes invalid UTF-8 throw
        // instead of being replaced.
        return joined.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception& error) {
        // The only failure of dump: text that is not UTF-8. Its message starts with an id in
        // brackets that means nothing to users.
        std::string_view text = error.what();
        // Keeps the text after the first "] "; when there is none, the message is kept whole.
        if (auto bracket = text.find("] "); bracket != text.npos) text.remove_prefix(bracket + 2);
        return CoreError::Json{fmt::format("{} releases", repository),
                               JsonError{std::string(text), 0, 0}};
    }
}

}  // namespace zavlin
