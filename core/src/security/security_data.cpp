/*
 * Looks up the release-line schedule of one runtime kind in cached security data, or null.
 */
#include "security/security_data.hpp"

namespace zavlin {

const Schedule* eol_cycles_for_kind(const SecurityData& data, RuntimeKind kind) {
    const auto found = data.eol.find(kind);
    return found == data.eol.end() ? nullptr : &found->second;
}

}  // namespace zavlin
