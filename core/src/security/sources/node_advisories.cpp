/*
 * Reads the Node security index, a JSON object of entries keyed by text, into Advisory records for
 * one platform. read_index parses each entry into a NodeEntry and refuses a repeated key.
 * parse_node_index then keeps the entries whose affected environments the caller accepts and
 * converts each one with advisory_from_node_entry. node_environments_for builds that accepted list
 * from a platform name. Advisories come out in ascending key order, not file order.
 */
#include "security/sources/node_advisories.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "security/sources/feed_text.hpp"
#include "util/json_float.hpp"
#include "util/json_record.hpp"

namespace zavlin {

template <>
struct JsonRecord<NodeEntry> {
    static constexpr std::string_view name = "NodeEntry";
    // Only cve and affectedEnvironments fall back to empty lists when missing.
    static constexpr auto fields = std::tuple{
        json_field_or_default("cve", &NodeEntry::cve),
        json_field("vulnerable", &NodeEntry::vulnerable),
        json_field("patched", &NodeEntry::patched),
        json_field("ref", &NodeEntry::ref),
        json_field("description", &NodeEntry::description),
        json_field("overview", &NodeEntry::overview),
        json_field("severity", &NodeEntry::severity),
        json_field("cvss", &NodeEntry::cvss),
        json_field("cvss_score", &NodeEntry::cvss_score),
        json_field_or_default("affectedEnvironments", &NodeEntry::affected_environments),
    };
};

namespace {

// The index's entries by key, in ascending byte order; a key given twice is an error.
Expected<std::map<std::string, NodeEntry>, JsonError> read_index(std::string_view text) {
    auto root = parse_json(text);
    if (!root) return std::move(root).error();
    if (root->type() != JsonNode::Type::object)
        return json_detail::invalid_type(*root, "a map of entries");
    std::map<std::string, NodeEntry> entries;
    for (const JsonNode::Member& member : root->members()) {
        // The map would keep only the first of two equal keys, so a repeat is caught here and
        // reported at the second key's position.
        if (entries.contains(member.key))
            return json_error_at(member.key_position,
                                 fmt::format("duplicate key `{}`", member.key));
        auto entry = JsonCodec<NodeEntry>::read(member.value);
        if (!entry) return std::move(entry).error();
        entries.emplace(member.key, std::move(*entry));
    }
    return entries;
}

}  // namespace

std::vector<std::string_view> node_environments_for(std::string_view platform) {
    if (platform == "darwin" || platform == "macos") return {"all", "darwin", "macos"};
    // The returned views point into `platform`, which must outlive them; e.g. "linux" gives all
    // and linux.
    return {"all", platform};
}

bool node_entry_applies(const NodeEntry& entry, std::span<const std::string_view> accepted) {
    // An entry with no listed environments applies everywhere.
    if (entry.affected_environments.empty()) return true;
    return std::ranges::any_of(entry.affected_environments, [&](const std::string& environment) {
        return std::ranges::find(accepted, environment) != accepted.end();
    });
}

Advisory advisory_from_node_entry(std::string_view key, const NodeEntry& entry) {
    Advisory advisory;
    // With no CVE, the id comes from the key, so key "42" gives "nodejs-sec-42".
    advisory.id = entry.cve.empty() ? "nodejs-sec-" + std::string(key) : entry.cve.front();
    advisory.kind = RuntimeKind::node;
    advisory.cves = entry.cve;
    // A present description wins even when blank; the overview is only its stand-in.
    const auto summary = summary_line(entry.description ? entry.description : entry.overview);
    advisory.summary = summary.value_or(k_no_description);
    advisory.url = entry.ref;
    // A score outranks the severity word: a score of 7.3 gives high whatever the word says, and
    // with neither present the result is unknown.
    advisory.severity = entry.cvss_score ? severity_from_cvss_score(*entry.cvss_score)
                                         : parse_severity(entry.severity.value_or(""));
    advisory.cvss_score = entry.cvss_score;
    advisory.cvss_vector = entry.cvss;
    // Missing ranges become empty texts.
    advisory.vulnerable = entry.vulnerable.value_or("");
    advisory.patched = entry.patched.value_or("");
    return advisory;
}

Result<std::vector<Advisory>> parse_node_index(std::string_view text,
                                               std::span<const std::string_view> accepted) {
    auto entries = read_index(text);
    // A read failure is wrapped as a Json error named by k_node_index_what.
    if (!entries)
        return CoreError::Json{std::string(k_node_index_what), std::move(entries).error()};
    std::vector<Advisory> advisories;
    for (const auto& [key, entry] : *entries)
        if (node_entry_applies(entry, accepted))
            advisories.push_back(advisory_from_node_entry(key, entry));
    return advisories;
}

}  // namespace zavlin
