/*
 * Prints `zavlin status`. run_status opens the core context and computes the setup status of its
 * home. It turns that into a SetupStatusView and prints it as JSON or through render_status,
 * returning any earlier error before printing.
 */
#include "cmd/setup/status.hpp"

#include <fmt/format.h>

#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

std::string render_status(const SetupStatusView& view) {
    // The headline names the state of the shims and the rc file only.
    std::string state;
    // Missing shims win: a home without shims reads "not installed" even when the rc file holds
    // the block, and "active" needs both.
    if (!view.shims_installed) {
        state = red("not installed");
    } else if (!view.configured) {
        state = yellow("shims installed, shell not configured");
    } else {
        state = green("active");
    }
    std::string out = fmt::format("{} {}\n", bold("zavlin"), state);
    const auto line = [&out](std::string_view label, std::string_view value) {
        // Labels are left-aligned in 14 columns, so "home" gets ten padding spaces plus the
        // separating one before its value.
        out += fmt::format("  {:<14} {}\n", label, display_text(value));
    };
    line("home", view.home);
    line("shims", view.bin_dir);
    line("shell config", fmt::format("{} ({})", view.rc_file, view.shell));
    line("command line", view.cli_path);
    if (!view.configured) {
        out += "\n" + dim("Run `zavlin setup` to add zavlin to your shell.") + "\n";
    }
    return out;
}

CommandResult run_status(const Status& args) {
    auto context = open_core_context();
    if (!context) return context.error();
    auto status = compute_setup_status(context->home);
    if (!status) return status.error();
    const SetupStatusView view = setup_status_view(*status);

    if (args.json) {
        auto text = json_document_text(view, "the setup status");
        if (!text) return std::move(text).error();
        print_out(*text);
    } else {
        print_out(render_status(view));
    }
    return ExitStatus{0};
}

}  // namespace zavlin
