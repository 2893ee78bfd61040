#include "view/setup_status_view.hpp"

#include "util/path_text.hpp"

namespace zavlin {

SetupStatusView setup_status_view(const SetupStatus& status) {
    return SetupStatusView{
        .shims_installed = status.shims_installed,
        .configured = status.configured,
        .on_path = status.on_path,
        .shell = std::string(shell_name(status.shell)),
        .rc_file = path_to_text(status.rc_file),
        .bin_dir = path_to_text(status.bin_dir),
        .home = path_to_text(status.home),
        .cli_path = path_to_text(status.cli_path),
        .stale_cache = status.stale_cache,
    };
}

}  // namespace zavlin
