#pragma once
// The npm-like range grammar ("18 || >= 20 < 23", "1.2 - 2.3") translated into requirements.

#include <string>
#include <string_view>
#include <vector>

#include "model/semver.hpp"
#include "util/expected.hpp"

namespace zavlin {

// One requirement per "||" alternative; fails with the reason text (not a CoreError), e.g.
// "empty version range" or "not a version, range or channel (...)".
Expected<std::vector<Requirement>, std::string> parse_version_or_range(std::string_view text);

// One range token as comparator text: a leading "v" dropped, a bare partial version made exact
// ("20" -> "=20", "v20.11" -> "=20.11"), anything else kept as written.
std::string normalize_comparator(std::string_view token);

}  // namespace zavlin
