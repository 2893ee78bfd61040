/*
 * Runs the dashboard command: it opens the core context, builds the dashboard view for today's UTC
 * date and writes it as JSON to standard output. Any failure along the way returns as a CliError.
 */
#include "cmd/data/dashboard.hpp"

#include "cmd/data/emit.hpp"
#include "model/core_context.hpp"
#include "view/dashboard_json.hpp"
#include "view/dashboard_view.hpp"

namespace zavlin {

CommandResult run_dashboard(const Dashboard&) {
    auto context = open_core_context();
    if (!context) return CliError(context.error());
    auto view = build_dashboard(*context, today_utc());
    if (!view) return CliError(view.error());
    if (auto written = emit_json(*view, "dashboard"); !written) return std::move(written).error();
    return ExitStatus{0};
}

}  // namespace zavlin
