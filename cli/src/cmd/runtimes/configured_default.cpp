/*
 * Looks up the kind's entry in the defaults map and counts it only when its stored text equals the
 * version's text exactly.
 */
#include "cmd/runtimes/configured_default.hpp"

namespace zavlin {

bool is_configured_default(const std::map<RuntimeKind, std::string>& defaults, RuntimeKind kind,
                           const Version& version) {
    const auto entry = defaults.find(kind);
    return entry != defaults.end() && entry->second == version_to_string(version);
}

}  // namespace zavlin
