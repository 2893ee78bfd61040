#pragma once
// Small readings of advisory feed texts shared by the feed parsers.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/severity.hpp"

namespace zavlin {

// A feed's severity word: trimmed, ASCII case ignored; "moderate" is medium; unknown for
// anything else, also for an empty text.
Severity parse_severity(std::string_view text);

// The severity band of a CVSS base score: 9.0 critical, 7.0 high, 4.0 medium, above 0 low;
// unknown for 0, negative scores and NaN.
Severity severity_from_cvss_score(float score);

// The first line (split at line feeds) that is not blank, trimmed; an empty text when every line
// is blank; nothing for nothing.
std::optional<std::string> summary_line(const std::optional<std::string>& text);

// The next text at or after `position` that begins with "CVE-", leaving `position` just after
// it; nothing (and `position` at the end) when there is none.
std::optional<std::string> first_cve_alias(std::span<const std::string> texts,
                                           std::size_t& position);

}  // namespace zavlin
