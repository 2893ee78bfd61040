/*
 * Gives the JSON layer Severity's names, copied once from severity_name so the two lists always
 * match. The span refers to a static array that lasts for the program.
 */
#include "model/severity_json.hpp"

#include <array>

namespace zavlin {

std::span<const std::string_view> json_enum_names(Severity) {
    static const std::array<std::string_view, 5> names = {
        severity_name(Severity::unknown), severity_name(Severity::low),
        severity_name(Severity::medium), severity_name(Severity::high),
        severity_name(Severity::critical)};
    return names;
}

}  // namespace zavlin
