#include "view/project_view_json.hpp"

#include <array>

namespace zavlin {

std::span<const std::string_view> json_enum_names(ProjectRisk) {
    using enum ProjectRisk;
    static const std::array<std::string_view, 4> k_names = {
        project_risk_name(ok), project_risk_name(eol), project_risk_name(unresolved),
        project_risk_name(vulnerable)};
    return k_names;
}

}  // namespace zavlin
