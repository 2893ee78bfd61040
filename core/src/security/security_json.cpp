#include "security/security_json.hpp"

#include <optional>
#include <string>
#include <vector>

namespace zavlin {
namespace {

// An advisory as the file holds it: the CVE list is optional only so that an empty one is left
// out when written.
struct StoredAdvisory {
    std::string id;
    RuntimeKind kind = RuntimeKind::node;
    std::optional<std::vector<std::string>> cves;
    std::string summary;
    std::optional<std::string> url;
    Severity severity = Severity::unknown;
    std::optional<float> cvss_score;
    std::optional<std::string> cvss_vector;
    std::string vulnerable;
    std::string patched;
};

}  // namespace

template <>
struct JsonRecord<StoredAdvisory> {
    static constexpr std::string_view name = "Advisory";
    static constexpr auto fields = std::tuple{
        json_field("id", &StoredAdvisory::id),
        json_field("kind", &StoredAdvisory::kind),
        json_field("cves", &StoredAdvisory::cves),
        json_field("summary", &StoredAdvisory::summary),
        json_field("url", &StoredAdvisory::url),
        json_field("severity", &StoredAdvisory::severity),
        json_field("cvss_score", &StoredAdvisory::cvss_score),
        json_field("cvss_vector", &StoredAdvisory::cvss_vector),
        json_field("vulnerable", &StoredAdvisory::vulnerable),
        json_field_or_default("patched", &StoredAdvisory::patched),
    };
};

Expected<Advisory, JsonError> JsonCodec<Advisory>::read(const JsonNode& node) {
    auto stored = JsonCodec<StoredAdvisory>::read(node);
    if (!stored) return std::move(stored).error();
    Advisory advisory;
    advisory.id = std::move(stored->id);
    advisory.kind = stored->kind;
    advisory.cves = std::move(stored->cves).value_or(std::vector<std::string>{});
    advisory.summary = std::move(stored->summary);
    advisory.url = std::move(stored->url);
    advisory.severity = stored->severity;
    advisory.cvss_score = stored->cvss_score;
    advisory.cvss_vector = std::move(stored->cvss_vector);
    advisory.vulnerable = std::move(stored->vulnerable);
    advisory.patched = std::move(stored->patched);
    return advisory;
}

nlohmann::ordered_json JsonCodec<Advisory>::write(const Advisory& advisory) {
    StoredAdvisory stored{
        .id = advisory.id,
        .kind = advisory.kind,
        .cves = advisory.cves.empty() ? std::nullopt : std::optional(advisory.cves),
        .summary = advisory.summary,
        .url = advisory.url,
        .severity = advisory.severity,
        .cvss_score = advisory.cvss_score,
        .cvss_vector = advisory.cvss_vector,
        .vulnerable = advisory.vulnerable,
        .patched = advisory.patched,
    };
    return JsonCodec<StoredAdvisory>::write(stored);
}

nlohmann::ordered_json JsonCodec<SupportState>::write(const SupportState& state) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["state"] = support_state_name(state);
    if (const auto* maintenance = state.get_if<SupportState::Maintenance>())
        object["days_left"] = maintenance->days_left;
    else if (const auto* soon = state.get_if<SupportState::EolSoon>())
        object["days_left"] = soon->days_left;
    else if (const auto* eol = state.get_if<SupportState::Eol>())
        object["days_since"] = eol->days_since;
    return object;
}

}  // namespace zavlin
