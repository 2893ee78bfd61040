/*
 * Turns a SetupPreview into the output of `setup --dry-run`. run_setup_dry_run opens the core
 * context, computes the setup status of its home, and builds the preview from both. It then prints
 * the preview either as a JSON document or through render_setup_preview. Each step hands back its
 * error at once, so a failure before printing leaves standard output empty.
 */
#include "cmd/setup/setup_dry_run.hpp"

#include <fmt/format.h>

#include <string_view>

#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

std::string render_setup_preview(const SetupPreview& preview) {
    std::string out = bold("zavlin setup would:") + "\n";
    out += fmt::format("  install {} shims into {}{}\n", preview.shim_names.size(),
                       display_text(preview.bin_dir),
                       preview.shims_installed ? dim(" (already there)") : "");
    if (preview.already_configured) {
        out += fmt::format("  leave {} alone \u2014 it already has the block\n",
                           display_text(preview.rc_file));
    } else {
        out += fmt::format("  add these lines to {} ({}):\n", display_text(preview.rc_file),
                           preview.shell);
        std::string_view block = preview.block;
        // Prints the block one line per pass, each indented four spaces and dimmed. For "a\nb\n"
        // the loop prints a and b, and the rest is then empty, so no third blank line appears.
        // Without a final newline, find gives npos, substr takes the last piece and the break ends
        // the loop.
        while (!block.empty()) {
            const std::size_t end = block.find('\n');
            out += fmt::format("    {}\n", dim(display_text(block.substr(0, end))));
            if (end == std::string_view::npos) break;
            block.remove_prefix(end + 1);
        }
    }
    if (preview.will_install_runtime) {
        out += fmt::format(
            "  {} install node@lts, because shims with nothing behind them make every `node` "
            "call fail\n",
            yellow("and"));
    }
    out += "\n" + dim("Nothing was changed. Run `zv setup` to apply.") + "\n";
    return out;
}

CommandResult run_setup_dry_run(bool json) {
    auto context = open_core_context();
    if (!context) return context.error();
    auto status = compute_setup_status(context->home);
    if (!status) return status.error();
    auto preview = build_setup_preview(*context, *status);
    if (!preview) return preview.error();

    if (json) {
        auto text = json_document_text(*preview, "the setup preview");
        if (!text) return std::move(text).error();
        print_out(*text);
    } else {
        print_out(render_setup_preview(*preview));
    }
    return ExitStatus{0};
}

}  // namespace zavlin
