#pragma once
// The JSON forms of the audit report, shared by the command line and the desktop views:
// - AffectedProject: "path", "name", "active", "inherited".
// - Finding: "priority", "kind", "version", "support", "risk", "projects", "active_projects",
//   "inherited_projects", "installed", "recommendation" (null when absent), "also_set_default".
// - AuditReport: "findings", "without_advisory_source", "projects_examined",
//   "versions_examined", "data_age", "data_error" (left out when absent).
// These are written only.

#include <span>
#include <string_view>
#include <tuple>

#include "security/audit_report.hpp"
#include "security/security_json.hpp"
#include "util/json_record.hpp"

namespace zavlin {

// The priority names, for the JSON record layer.
std::span<const std::string_view> json_enum_names(FindingPriority);

template <>
struct JsonRecord<AffectedProject> {
    static constexpr std::string_view name = "AffectedProject";
    static constexpr auto fields = std::tuple{
        json_field("path", &AffectedProject::path),
        json_field("name", &AffectedProject::name),
        json_field("active", &AffectedProject::active),
        json_field("inherited", &AffectedProject::inherited),
    };
};

template <>
struct JsonRecord<Finding> {
    static constexpr std::string_view name = "Finding";
    static constexpr auto fields = std::tuple{
        json_field("priority", &Finding::priority),
        json_field("kind", &Finding::kind),
        json_field("version", &Finding::version),
        json_field("support", &Finding::support),
        json_field("risk", &Finding::risk),
        json_field("projects", &Finding::projects),
        json_field("active_projects", &Finding::active_projects),
        json_field("inherited_projects", &Finding::inherited_projects),
        json_field("installed", &Finding::installed),
        // Written as null when there is none.
        json_field_or_default("recommendation", &Finding::recommendation),
        json_field("also_set_default", &Finding::also_set_default),
    };
};

template <>
struct JsonRecord<AuditReport> {
    static constexpr std::string_view name = "AuditReport";
    static constexpr auto fields = std::tuple{
        json_field("findings", &AuditReport::findings),
        json_field("without_advisory_source", &AuditReport::without_advisory_source),
        json_field("projects_examined", &AuditReport::projects_examined),
        json_field("versions_examined", &AuditReport::versions_examined),
        json_field("data_age", &AuditReport::data_age),
        json_field("data_error", &AuditReport::data_error),
    };
};

}  // namespace zavlin
