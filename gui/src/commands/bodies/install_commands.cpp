#include "commands/bodies/install_commands.hpp"

#include <system_error>

#include "commands/bodies/gui_install_progress.hpp"
#include "commands/frame/command_args.hpp"
#include "model/home.hpp"
#include "workflow/install_runtime.hpp"
#include "workflow/rehash.hpp"
#include "workflow/uninstall_runtime.hpp"

namespace zavlin::gui {

CommandOutcome install_body(const CommandCall& call) {
    auto text = CommandArgs(call).text("spec");
    if (!text) return std::move(text).error();
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();
    auto spec = command_step(parse_runtime_spec(*text));
    if (!spec) return std::move(spec).error();

    GuiInstallProgress progress(call.host);
    auto installed = command_step(install_runtime(*context, *spec, progress));
    if (!installed) return std::move(installed).error();
    // The version stays installed when the rehash fails.
    ZV_TRY(command_step(rebuild_shim_db(*context)));
    return runtime_at(installed->kind, installed->version);
}

CommandOutcome uninstall_body(const CommandCall& call) {
    const CommandArgs args(call);
    auto runtime = args.text("runtime");
    if (!runtime) return std::move(runtime).error();
    auto version_text = args.text("version");
    if (!version_text) return std::move(version_text).error();
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();

    // The runtime by name, the version strictly: one exact semantic version names one folder.
    auto kind = command_step(parse_runtime_kind(*runtime));
    if (!kind) return std::move(kind).error();
    auto version = parse_version_with_reason(*version_text);
    if (!version) return CommandError(std::move(version).error());
    const std::string shown = version_to_string(*version);

    // Only a folder is removed, whether or not it holds metadata.
    const auto dir = version_dir(context->home, *kind, shown);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        return CommandError(
            CoreError(CoreError::NotInstalled{runtime_kind_to_string(*kind), shown}));
    }
    ZV_TRY(command_step(uninstall_runtime(context->home, *kind, *version)));
    // The folder stays removed when the rehash fails.
    ZV_TRY(command_step(rebuild_shim_db(*context)));
    return runtime_at(*kind, *version);
}

}  // namespace zavlin::gui
