#pragma once
// The JSON forms of the security records, shared by the cache files and the views:
// - Cycle: "cycle", "release_date", "active_until", "security_until", "lts", "latest"; absent
//   texts left out, "lts" always written; read back with only "cycle" required.
// - Schedule: {"cycles": [...]}.
// - Advisory: "id", "kind", "cves", "summary", "url", "severity", "cvss_score", "cvss_vector",
//   "vulnerable", "patched"; "cves" left out when empty, "url", "cvss_score" and "cvss_vector"
//   when absent; a score that is not finite is written as null. Reading needs "id", "kind",
//   "summary", "severity" and "vulnerable".
// - SupportState: {"state": "eol", "days_since": N} and the like (written only).
// - VersionRisk: "kind", "version", "advisories", "minimum_safe", "requires_major_upgrade".

#include <nlohmann/json.hpp>
#include <tuple>

#include "model/runtime_kind_json.hpp"
#include "model/semver_json.hpp"
#include "model/severity_json.hpp"
#include "security/advisory.hpp"
#include "security/cycle.hpp"
#include "security/support_state.hpp"
#include "security/version_risk.hpp"
#include "util/json_float.hpp"
#include "util/json_record.hpp"

namespace zavlin {

template <>
struct JsonRecord<Cycle> {
    static constexpr std::string_view name = "Cycle";
    static constexpr auto fields = std::tuple{
        json_field("cycle", &Cycle::cycle),
        json_field("release_date", &Cycle::release_date),
        json_field("active_until", &Cycle::active_until),
        json_field("security_until", &Cycle::security_until),
        json_field_or_default("lts", &Cycle::lts),
        json_field("latest", &Cycle::latest),
    };
};

template <>
struct JsonRecord<Schedule> {
    static constexpr std::string_view name = "Schedule";
    static constexpr auto fields = std::tuple{json_field("cycles", &Schedule::cycles)};
};

template <>
struct JsonRecord<Advisory> {
    static constexpr std::string_view name = "Advisory";
    static constexpr auto fields = std::tuple{
        json_field("id", &Advisory::id),
        json_field("kind", &Advisory::kind),
        json_field_unless_empty("cves", &Advisory::cves),
        json_field("summary", &Advisory::summary),
        json_field("url", &Advisory::url),
        json_field("severity", &Advisory::severity),
        json_field("cvss_score", &Advisory::cvss_score),
        json_field("cvss_vector", &Advisory::cvss_vector),
        json_field("vulnerable", &Advisory::vulnerable),
        json_field_or_default("patched", &Advisory::patched),
    };
};

template <>
struct JsonCodec<SupportState> {
    static nlohmann::ordered_json write(const SupportState& state);
};

template <>
struct JsonRecord<VersionRisk> {
    static constexpr std::string_view name = "VersionRisk";
    static constexpr auto fields = std::tuple{
        json_field("kind", &VersionRisk::kind),
        json_field("version", &VersionRisk::version),
        json_field("advisories", &VersionRisk::advisories),
        json_field("minimum_safe", &VersionRisk::minimum_safe),
        json_field("requires_major_upgrade", &VersionRisk::requires_major_upgrade),
    };
};

}  // namespace zavlin
