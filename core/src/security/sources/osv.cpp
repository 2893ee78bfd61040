/*
 * Builds the OSV query body for one npm package version and maps OSV answers onto Advisory
 * records. The JsonRecord specializations tell decode_json_document which keys each OSV type
 * reads, and every other key of an answer is ignored. parse_osv_response decodes an answer with
 * them. advisory_from_osv then turns each vulnerability into one advisory for the queried kind and
 * version.
 */
#include "security/sources/osv.hpp"

#include <nlohmann/json.hpp>
#include <tuple>

#include "model/json_document.hpp"
#include "security/sources/feed_text.hpp"
#include "util/json_record.hpp"

namespace zavlin {

template <>
struct JsonRecord<OsvSeverity> {
    static constexpr std::string_view name = "OsvSeverity";
    // Both keys are required: per the tests, a severity entry with a type and no score fails the
    // whole response.
    static constexpr auto fields = std::tuple{json_field("type", &OsvSeverity::type),
                                              json_field("score", &OsvSeverity::score)};
};

template <>
struct JsonRecord<OsvEvent> {
    static constexpr std::string_view name = "OsvEvent";
    static constexpr auto fields = std::tuple{json_field("fixed", &OsvEvent::fixed)};
};

template <>
struct JsonRecord<OsvRange> {
    static constexpr std::string_view name = "OsvRange";
    static constexpr auto fields = std::tuple{json_field_or_default("events", &OsvRange::events)};
};

template <>
struct JsonRecord<OsvAffected> {
    static constexpr std::string_view name = "OsvAffected";
    static constexpr auto fields =
        std::tuple{json_field_or_default("ranges", &OsvAffected::ranges)};
};

template <>
struct JsonRecord<OsvDatabaseSpecific> {
    static constexpr std::string_view name = "OsvDatabaseSpecific";
    static constexpr auto fields =
        std::tuple{json_field("severity", &OsvDatabaseSpecific::severity)};
};

template <>
struct JsonRecord<OsvVuln> {
    static constexpr std::string_view name = "OsvVuln";
    // id is required, and a missing one gives "missing field `id`". The optional fields may be
    // absent, and the lists default to empty.
    static constexpr auto fields = std::tuple{
        json_field("id", &OsvVuln::id),
        json_field("summary", &OsvVuln::summary),
        json_field("details", &OsvVuln::details),
        json_field_or_default("aliases", &OsvVuln::aliases),
        json_field_or_default("severity", &OsvVuln::severity),
        json_field_or_default("affected", &OsvVuln::affected),
        json_field("database_specific", &OsvVuln::database_specific),
    };
};

template <>
struct JsonRecord<OsvResponse> {
    static constexpr std::string_view name = "OsvResponse";
    // A missing "vulns" reads as an empty list, so the answer "{}" yields no vulnerabilities.
    static constexpr auto fields = std::tuple{json_field_or_default("vulns", &OsvResponse::vulns)};
};

Result<OsvResponse> parse_osv_response(std::string_view text) {
    return decode_json_document<OsvResponse>(text, "OSV response");
}

// Only these two kinds get a package name; the refresh skips pairs of every other kind.
std::optional<std::string_view> osv_package_name(RuntimeKind kind) {
    if (kind == RuntimeKind::pnpm) return "pnpm";
    if (kind == RuntimeKind::yarn) return "yarn";
    return std::nullopt;
}

std::string osv_query_body(std::string_view package_name, const Version& version) {
    // nlohmann::json keeps object keys sorted; both texts are plain ASCII, so dumping cannot fail.
    nlohmann::json body;
    body["package"]["ecosystem"] = "npm";
    body["package"]["name"] = std::string(package_name);
    body["version"] = version_to_string(version);
    return body.dump();
}

Advisory advisory_from_osv(const OsvVuln& vuln, RuntimeKind kind, const Version& version) {
    Advisory advisory;
    advisory.id = vuln.id;
    advisory.kind = kind;
    std::size_t position = 0;
    while (auto cve = first_cve_alias(vuln.aliases, position)) advisory.cves.push_back(*cve);
    // summary is used whenever it is present, even if details also exist. The placeholder applies
    // only when summary_line yields nothing.
    const auto summary = summary_line(vuln.summary ? vuln.summary : vuln.details);
    advisory.summary = summary.value_or(k_no_description);
    advisory.url = std::string(k_osv_site) + "/vulnerability/" + vuln.id;
    // Severity comes only from database_specific. The CVSS entries supply a vector but never a
    // score, so cvss_score stays unset.
    if (vuln.database_specific && vuln.database_specific->severity)
        advisory.severity = parse_severity(*vuln.database_specific->severity);
    // The first type starting with "CVSS" wins: from Ubuntu, CVSS_V3 and CVSS_V4, the V3 vector is
    // kept.
    for (const OsvSeverity& severity : vuln.severity) {
        if (severity.type.starts_with("CVSS")) {
            advisory.cvss_vector = severity.score;
            break;
        }
    }
    // OSV is queried for one exact version, so the vulnerable range is that version alone, e.g.
    // "=9.1.0".
    advisory.vulnerable = "=" + version_to_string(version);
    // Every fixed event of every range is joined with " || " in order, duplicates kept. Fixes at
    // 9.1.4, 9.0.9 and 9.1.4 give ">=9.1.4 || >=9.0.9 || >=9.1.4".
    for (const OsvAffected& affected : vuln.affected) {
        for (const OsvRange& range : affected.ranges) {
            for (const OsvEvent& event : range.events) {
                if (!event.fixed) continue;
                if (!advisory.patched.empty()) advisory.patched += " || ";
                advisory.patched += ">=" + *event.fixed;
            }
        }
    }
    return advisory;
}

}  // namespace zavlin
