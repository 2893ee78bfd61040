#pragma once
// One published vulnerability of a runtime, in the form the security report uses.

#include <optional>
#include <string>
#include <vector>

#include "model/runtime_kind.hpp"
#include "model/severity.hpp"

namespace zavlin {

inline constexpr char k_no_description[] = "no description published";

struct Advisory {
    std::string id;  // a CVE identifier, "nodejs-sec-<key>" or an OSV id
    RuntimeKind kind = RuntimeKind::node;
    std::vector<std::string> cves;           // possibly empty
    std::string summary = k_no_description;  // one line
    std::optional<std::string> url;
    Severity severity = Severity::unknown;
    std::optional<float> cvss_score;  // the CVSS base score
    std::optional<std::string> cvss_vector;
    std::string vulnerable;  // affected versions as a range; may be empty
    std::string patched;     // fixed versions as a range; empty when none known

    // Scores compare by value, so a NaN score never equals itself.
    friend bool operator==(const Advisory&, const Advisory&) = default;
};

}  // namespace zavlin
