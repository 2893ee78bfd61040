/*
 * Returns the five JSON text forms of RuntimeKind as a span over a function-local static array.
 * The array is built once from runtime_kind_name, with each name at its kind's enum index; the
 * argument's value is not used.
 */
#include "model/runtime_kind_json.hpp"

#include <array>

namespace zavlin {

std::span<const std::string_view> json_enum_names(RuntimeKind) {
    static const std::array<std::string_view, k_all_kinds.size()> names = [] {
        std::array<std::string_view, k_all_kinds.size()> result;
        for (RuntimeKind kind : k_all_kinds)
            result[static_cast<std::size_t>(kind)] = runtime_kind_name(kind);
        return result;
    }();
    return names;
}

}  // namespace zavlin
