#pragma once
// The OSV vulnerability database: the query for one npm package version and its answer.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/core_error.hpp"
#include "model/runtime_kind.hpp"
#include "model/semver.hpp"
#include "security/advisory.hpp"

namespace zavlin {

inline constexpr std::string_view k_osv_query_path = "/v1/query";
// Where people read about a vulnerability; "/vulnerability/<id>" is appended.
inline constexpr std::string_view k_osv_site = "https://osv.dev";

struct OsvSeverity {
    std::string type;
    std::string score;
    friend bool operator==(const OsvSeverity&, const OsvSeverity&) = default;
};

struct OsvEvent {
    std::optional<std::string> fixed;
    friend bool operator==(const OsvEvent&, const OsvEvent&) = default;
};

struct OsvRange {
    std::vector<OsvEvent> events;
    friend bool operator==(const OsvRange&, const OsvRange&) = default;
};

struct OsvAffected {
    std::vector<OsvRange> ranges;
    friend bool operator==(const OsvAffected&, const OsvAffected&) = default;
};

struct OsvDatabaseSpecific {
    std::optional<std::string> severity;
    friend bool operator==(const OsvDatabaseSpecific&, const OsvDatabaseSpecific&) = default;
};

struct OsvVuln {
    std::string id;
    std::optional<std::string> summary;
    std::optional<std::string> details;
    std::vector<std::string> aliases;
    std::vector<OsvSeverity> severity;
    std::vector<OsvAffected> affected;
    std::optional<OsvDatabaseSpecific> database_specific;
    friend bool operator==(const OsvVuln&, const OsvVuln&) = default;
};

struct OsvResponse {
    std::vector<OsvVuln> vulns;
    friend bool operator==(const OsvResponse&, const OsvResponse&) = default;
};

// The npm package name OSV knows the kind by: "pnpm" or "yarn"; nothing for the other kinds.
std::optional<std::string_view> osv_package_name(RuntimeKind kind);

// The compact query body, keys sorted:
// {"package":{"ecosystem":"npm","name":"<name>"},"version":"<version>"}.
std::string osv_query_body(std::string_view package_name, const Version& version);

// An OSV answer; CoreError::Json with what "OSV response" when it has the wrong shape.
Result<OsvResponse> parse_osv_response(std::string_view text);

// The vulnerability as an advisory of the queried kind and version.
Advisory advisory_from_osv(const OsvVuln& vuln, RuntimeKind kind, const Version& version);

}  // namespace zavlin
