/*
 * Builds the FindingPriority names in declaration order, once on first call, from
 * finding_priority_name; the returned span points into that static array.
 */
#include "security/audit_json.hpp"

#include <array>

namespace zavlin {

std::span<const std::string_view> json_enum_names(FindingPriority) {
    using enum FindingPriority;
    static const std::array<std::string_view, 5> k_names = {
        finding_priority_name(active_and_vulnerable), finding_priority_name(active_and_unsupported),
        finding_priority_name(critical_anywhere), finding_priority_name(losing_support_soon),
        finding_priority_name(dormant)};
    return k_names;
}

}  // namespace zavlin
