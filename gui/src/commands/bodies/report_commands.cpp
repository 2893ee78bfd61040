#include "commands/bodies/report_commands.hpp"

#include "commands/frame/command_args.hpp"
#include "model/activity.hpp"
#include "security/audit_json.hpp"
#include "view/dashboard_json.hpp"
#include "view/dashboard_view.hpp"
#include "view/project_view.hpp"
#include "view/project_view_json.hpp"
#include "view/remote_version_view.hpp"
#include "view/runtime_view.hpp"
#include "view/runtime_view_json.hpp"
#include "workflow/security_audit.hpp"

namespace zavlin::gui {

CommandOutcome dashboard_body(const CommandCall&) {
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();
    auto view = build_dashboard(*context, today_utc(), DashboardRules::desktop);
    if (!view) return CommandError(view.error());
    return json_answer(*view);
}

CommandOutcome projects_body(const CommandCall&) {
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();
    auto views = build_project_views(*context, today_utc());
    if (!views) return CommandError(views.error());
    return json_answer(*views);
}

CommandOutcome runtimes_body(const CommandCall&) {
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();
    auto views = runtime_views(*context);
    if (!views) return CommandError(views.error());
    return json_answer(*views);
}

CommandOutcome unused_runtimes_body(const CommandCall&) {
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();
    auto views = unused_runtime_views(*context);
    if (!views) return CommandError(views.error());
    return json_answer(*views);
}

CommandOutcome remote_versions_body(const CommandCall& call) {
    auto runtime = CommandArgs(call).text("runtime");
    if (!runtime) return std::move(runtime).error();
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();
    auto kind = parse_runtime_kind(*runtime);
    if (!kind) return CommandError(kind.error());
    auto views = remote_version_views(*context, *kind);
    if (!views) return CommandError(views.error());
    return json_answer(*views);
}

CommandOutcome audit_body(const CommandCall& call) {
    auto refresh = CommandArgs(call).flag("refresh");
    if (!refresh) return std::move(refresh).error();
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();
    auto audit = run_security_audit(*context, k_activity_window_days, today_utc(),
                                    *refresh ? AuditRefresh::always : AuditRefresh::when_stale);
    if (!audit) return CommandError(audit.error());
    return json_answer(audit->report);
}

}  // namespace zavlin::gui
