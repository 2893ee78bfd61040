#pragma once
// Whether an installed version is exactly what config.json names as its kind's default.

#include <map>
#include <string>

#include "model/runtime_kind.hpp"
#include "model/semver.hpp"

namespace zavlin {

// True when `defaults` has an entry for `kind` whose text is byte for byte the version's text
// (a default written as a range or channel, such as "20" or "lts", never counts).
bool is_configured_default(const std::map<RuntimeKind, std::string>& defaults, RuntimeKind kind,
                           const Version& version);

}  // namespace zavlin
