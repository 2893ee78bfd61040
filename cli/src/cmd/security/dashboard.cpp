/*
 * Runs the dashboard command: opens the core context, builds the view for today's UTC date under
 * the command-line rules, and prints it as JSON. Any failing step returns its error, and nothing
 * is printed before it.
 */
#include "cmd/security/dashboard.hpp"

#include "ui/output.hpp"
#include "view/dashboard_json.hpp"
#include "view/dashboard_view.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

CommandResult run_dashboard(const Dashboard&) {
    auto context = open_core_context();
    if (!context) return CliError(context.error());
    auto view = build_dashboard(*context, today_utc(), DashboardRules::command_line);
    if (!view) return CliError(view.error());
    auto text = json_document_text(*view, "dashboard");
    if (!text) return std::move(text).error();
    print_out(*text);
    return ExitStatus{0};
}

}  // namespace zavlin
