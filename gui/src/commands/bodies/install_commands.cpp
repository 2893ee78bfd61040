#include "commands/bodies/install_commands.hpp"

#include <fmt/format.h>

#include <system_error>

#include "commands/bodies/gui_install_progress.hpp"
#include "commands/frame/command_args.hpp"
#include "install/remove_dir_tree.hpp"
#include "model/home.hpp"
#include "workflow/install_runtime.hpp"
#include "workflow/rehash.hpp"

namespace zavlin::gui {

CommandOutcome install_body(const CommandCall& call) {
    auto text = CommandArgs(call).text("spec");
    if (!text) return std::move(text).error();
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();
    auto spec = parse_runtime_spec(*text);
    if (!spec) return CommandError(spec.error());

    GuiInstallProgress progress(call.host);
    auto installed = install_runtime(*context, *spec, progress);
    if (!installed) return CommandError(installed.error());
    // The version stays installed when the rehash fails.
    if (auto rehashed = rebuild_shim_db(*context); !rehashed) return CommandError(rehashed.error());
    return fmt::format("{}@{}", runtime_kind_name(installed->kind),
                       version_to_string(installed->version));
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
    auto kind = parse_runtime_kind(*runtime);
    if (!kind) return CommandError(kind.error());
    auto version = parse_version_with_reason(*version_text);
    if (!version) return CommandError(std::move(version).error());
    const std::string name(runtime_kind_name(*kind));
    const std::string shown = version_to_string(*version);

    // Only a folder is removed, whether or not it holds metadata.
    const auto dir = version_dir(context->home, *kind, shown);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        return CommandError(CoreError(CoreError::NotInstalled{name, shown}));
    if (auto removed = remove_dir_tree(dir); !removed) return CommandError(removed.error());
    // The folder stays removed when the rehash fails.
    if (auto rehashed = rebuild_shim_db(*context); !rehashed) return CommandError(rehashed.error());
    return fmt::format("{}@{}", name, shown);
}

}  // namespace zavlin::gui
