#include "security/sources/node_advisories.hpp"

#include <algorithm>

#include "security/sources/feed_text.hpp"

namespace zavlin {

std::vector<std::string_view> node_environments_for(std::string_view platform) {
    if (platform == "darwin" || platform == "macos") return {"all", "darwin", "macos"};
    return {"all", platform};
}

bool node_entry_applies(const NodeEntry& entry, std::span<const std::string_view> accepted) {
    if (entry.affected_environments.empty()) return true;
    return std::ranges::any_of(entry.affected_environments, [&](const std::string& environment) {
        return std::ranges::find(accepted, environment) != accepted.end();
    });
}

Advisory advisory_from_node_entry(std::string_view key, const NodeEntry& entry) {
    Advisory advisory;
    advisory.id = entry.cve.empty() ? "nodejs-sec-" + std::string(key) : entry.cve.front();
    advisory.kind = RuntimeKind::node;
    advisory.cves = entry.cve;
    // A present description wins even when blank; the overview is only its stand-in.
    const auto summary = summary_line(entry.description ? entry.description : entry.overview);
    advisory.summary = summary.value_or(k_no_description);
    advisory.url = entry.ref;
    advisory.severity = entry.cvss_score ? severity_from_cvss_score(*entry.cvss_score)
                                         : parse_severity(entry.severity.value_or(""));
    advisory.cvss_score = entry.cvss_score;
    advisory.cvss_vector = entry.cvss;
    advisory.vulnerable = entry.vulnerable.value_or("");
    advisory.patched = entry.patched.value_or("");
    return advisory;
}

}  // namespace zavlin
