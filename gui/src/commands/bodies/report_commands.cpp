/*
 * Each command body loads the core context, builds one view from it and answers with that view as
 * JSON; the first step that fails ends the command with its error. The four bodies without
 * arguments share view_of_context, which calls its build callback only after the context has
 * loaded. remote_versions_body and audit_body read their argument before loading the context, so a
 * missing or ill-typed argument is reported even when the config cannot load. audit_body answers
 * with the report part of the audit result only.
 */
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

namespace {

// The answer of a command that needs nothing but the core context: what `build` makes of it.
template <class Build>
CommandOutcome view_of_context(const Build& build) {
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();
    // The build result goes through command_step like every other fallible step, so its error
    // reaches the caller as a CommandError.
    auto view = command_step(build(*context));
    if (!view) return std::move(view).error();
    return json_answer(*view);
}

}  // namespace

CommandOutcome dashboard_body(const CommandCall&) {
    return view_of_context([](const CoreContext& context) {
        // Dates in the dashboard are measured against today's UTC day, and the desktop rules also
        // count the projects of dormant findings.
        return build_dashboard(context, today_utc(), DashboardRules::desktop);
    });
}

CommandOutcome projects_body(const CommandCall&) {
    return view_of_context(
        [](const CoreContext& context) { return build_project_views(context, today_utc()); });
}

CommandOutcome runtimes_body(const CommandCall&) {
    return view_of_context([](const CoreContext& context) { return runtime_views(context); });
}

CommandOutcome unused_runtimes_body(const CommandCall&) {
    return view_of_context(
        [](const CoreContext& context) { return unused_runtime_views(context); });
}

CommandOutcome remote_versions_body(const CommandCall& call) {
    auto runtime = CommandArgs(call).text("runtime");
    if (!runtime) return std::move(runtime).error();
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();
    // The name is parsed only after the context loads; the tests show " NodeJS " is accepted and
    // "npm" is rejected with the list of known runtimes.
    auto kind = command_step(parse_runtime_kind(*runtime));
    if (!kind) return std::move(kind).error();
    auto views = command_step(remote_version_views(*context, *kind));
    if (!views) return std::move(views).error();
    return json_answer(*views);
}

CommandOutcome audit_body(const CommandCall& call) {
    auto refresh = CommandArgs(call).flag("refresh");
    if (!refresh) return std::move(refresh).error();
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();
    auto audit = command_step(
        run_security_audit(*context, k_activity_window_days, today_utc(),
                           *refresh ? AuditRefresh::always : AuditRefresh::when_stale));
    if (!audit) return std::move(audit).error();
    return json_answer(audit->report);
}

}  // namespace zavlin::gui
