#include "view/setup_preview.hpp"

#include "model/home.hpp"
#include "model/installed.hpp"
#include "model/runtime_kind.hpp"
#include "login_shell/rc_block.hpp"
#include "util/path_text.hpp"

namespace zavlin {

Result<SetupPreview> build_setup_preview(const CoreContext& context, const SetupStatus& status) {
    auto node_versions = list_installed(context.home, RuntimeKind::node);
    if (!node_versions) return std::move(node_versions).error();

    SetupPreview preview;
    preview.shell = std::string(shell_name(status.shell));
    preview.rc_file = path_to_text(status.rc_file);
    preview.bin_dir = path_to_text(status.bin_dir);
    preview.block = render_rc_block(shell_from_env().value_or(Shell::zsh), shims_dir(context.home));
    preview.already_configured = status.configured;
    preview.shims_installed = status.shims_installed;
    preview.will_install_runtime = node_versions->empty();
    for (const std::string_view name : sorted_managed_commands()) {
        preview.shim_names.emplace_back(name);
    }
    return preview;
}

}  // namespace zavlin
