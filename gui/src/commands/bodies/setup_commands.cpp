#include "commands/bodies/setup_commands.hpp"

#include "commands/bodies/bundled_programs.hpp"
#include "commands/bodies/gui_install_progress.hpp"
#include "commands/frame/command_args.hpp"
#include "model/installed.hpp"
#include "model/runtime_kind.hpp"
#include "login_shell/rc_file.hpp"
#include "login_shell/rc_path.hpp"
#include "login_shell/setup_status.hpp"
#include "util/path_text.hpp"
#include "util/self_exe.hpp"
#include "view/doctor_report.hpp"
#include "view/setup_preview.hpp"
#include "view/setup_result.hpp"
#include "view/setup_status_view.hpp"
#include "workflow/install_runtime.hpp"
#include "workflow/launcher_install.hpp"
#include "workflow/rehash.hpp"

namespace zavlin::gui {
namespace {

// The core context and the home folder's shell wiring, which the read-only commands start from.
struct Wiring {
    CoreContext context;
    SetupStatus status;
};

Expected<Wiring, CommandError> load_wiring() {
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();
    auto status = command_step(compute_setup_status(context->home));
    if (!status) return std::move(status).error();
    return Wiring{std::move(*context), std::move(*status)};
}

// The block step: the shell of $SHELL (zsh when it names none) and its rc file below $HOME.
Expected<void, CommandError> write_shell_block(const CoreContext& context, SetupResult& result) {
    const Shell shell = shell_from_env().value_or(Shell::zsh);
    auto outcome = command_step(write_rc_block(shell, context.user_home, context.home));
    if (!outcome) return std::move(outcome).error();
    result.shell = std::string(shell_name(shell));
    result.rc_file = path_to_text(rc_file_path(shell, context.user_home));
    result.rc_outcome = std::string(rc_outcome_name(*outcome));
    result.needs_new_terminal = true;
    return {};
}

// Node's LTS release when no node version is installed (other runtimes do not count), with its
// download shown as install progress.
Expected<void, CommandError> install_node_if_missing(CoreContext& context, CommandHost& host,
                                                     SetupResult& result) {
    auto node_versions = command_step(list_installed(context.home, RuntimeKind::node));
    if (!node_versions) return std::move(node_versions).error();
    if (!node_versions->empty()) return {};
    auto spec = command_step(parse_runtime_spec("node@lts"));
    if (!spec) return std::move(spec).error();
    GuiInstallProgress progress(host);
    auto installed = install_runtime(context, *spec, progress);
    if (!installed) {
        return CommandError("the shims are installed, but Node could not be: " +
                            error_string(installed.error()));
    }
    result.installed_runtime = "node " + version_to_string(installed->version);
    return {};
}

}  // namespace

CommandOutcome setup_status_body(const CommandCall&) {
    auto wiring = load_wiring();
    if (!wiring) return std::move(wiring).error();
    return json_answer(setup_status_view(wiring->status));
}

CommandOutcome setup_preview_body(const CommandCall&) {
    auto wiring = load_wiring();
    if (!wiring) return std::move(wiring).error();
    auto preview = command_step(build_setup_preview(wiring->context, wiring->status));
    if (!preview) return std::move(preview).error();
    return json_answer(*preview);
}

CommandOutcome doctor_body(const CommandCall&) {
    auto wiring = load_wiring();
    if (!wiring) return std::move(wiring).error();
    auto report = command_step(build_doctor_report(wiring->context, wiring->status));
    if (!report) return std::move(report).error();
    return json_answer(*report);
}

CommandOutcome setup_now_body(const CommandCall& call) {
    auto write_rc = CommandArgs(call).flag("writeRc");
    if (!write_rc) return std::move(write_rc).error();
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();

    // The programs to install, found before anything is written.
    auto own = self_exe_path();
    if (!own) return CommandError(os_error_text(own.error()));
    auto programs = locate_bundled_programs(*own);
    if (!programs) return std::move(programs).error();

    // The launcher, the tool and one shim per managed command.
    ZV_TRY(command_step(install_launcher_files(context->home, programs->shim, programs->cli)));
    SetupResult result;
    result.shims = sorted_managed_commands().size();

    // The shell, then Node, then the cache: the rehash runs only when every step before it
    // succeeded.
    if (*write_rc) ZV_TRY(write_shell_block(*context, result));
    ZV_TRY(install_node_if_missing(*context, call.host, result));
    ZV_TRY(command_step(rebuild_shim_db(*context)));
    return json_answer(result);
}

}  // namespace zavlin::gui
