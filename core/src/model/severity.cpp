/*
 * Maps Severity values to their names and back through one table indexed by the enum's underlying
 * value.
 */
#include "model/severity.hpp"

#include <array>

namespace zavlin {
namespace {

// Must list the names in the order of Severity's enumerators, because a value's underlying number
// is its name's index.
constexpr std::array<std::string_view, 5> k_names = {"unknown", "low", "medium", "high",
                                                     "critical"};

}  // namespace

std::string_view severity_name(Severity severity) {
    return k_names[static_cast<std::size_t>(severity)];
}

std::optional<Severity> severity_from_name(std::string_view name) {
    for (std::size_t i = 0; i < k_names.size(); ++i)
        if (k_names[i] == name) return static_cast<Severity>(i);
    return std::nullopt;
}

}  // namespace zavlin
