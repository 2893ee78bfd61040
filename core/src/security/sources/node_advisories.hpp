#pragma once
// The Node.js security working group's vulnerability index: one JSON object from entry key to
// entry.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/core_error.hpp"
#include "security/advisory.hpp"

namespace zavlin {

inline constexpr std::string_view k_node_index_path =
    "/nodejs/security-wg/main/vuln/core/index.json";
// The `what` of the index's parse errors.
inline constexpr std::string_view k_node_index_what = "Node.js security-wg database";

// One entry of the index, as the working group writes it.
struct NodeEntry {
    std::vector<std::string> cve;
    std::optional<std::string> vulnerable;
    std::optional<std::string> patched;
    std::optional<std::string> ref;
    std::optional<std::string> description;
    std::optional<std::string> overview;
    std::optional<std::string> severity;
    std::optional<std::string> cvss;
    std::optional<float> cvss_score;
    std::vector<std::string> affected_environments;  // "affectedEnvironments"

    friend bool operator==(const NodeEntry&, const NodeEntry&) = default;
};

// The environment names that mark an entry as relevant to a build for `platform` (the build's
// platform name, "darwin" or "linux"): "all" plus the platform's own names.
std::vector<std::string_view> node_environments_for(std::string_view platform);

// Whether an entry applies: its environment list is empty or names one of `accepted`.
bool node_entry_applies(const NodeEntry& entry, std::span<const std::string_view> accepted);

// The entry under `key` as an advisory of node.
Advisory advisory_from_node_entry(std::string_view key, const NodeEntry& entry);

// The advisories of an index text: the entries that apply to `accepted` environments, in
// ascending byte order of their keys. CoreError::Json (k_node_index_what) when the text is not
// an object of entries, or gives a key twice.
Result<std::vector<Advisory>> parse_node_index(std::string_view text,
                                               std::span<const std::string_view> accepted);

}  // namespace zavlin
