/*
 * Finds the two bundled tools with locate_install_binary, each through its environment variable or
 * the app's folder, and turns a miss into an error that names that variable; the command-line
 * tool's path then goes through through_current_link.
 */
#include "commands/bodies/bundled_programs.hpp"

#include "update/install_root.hpp"
#include "workflow/install_files.hpp"

namespace zavlin::gui {
namespace fs = std::filesystem;
namespace {

// `cli` as reached through <root>/current when the app's folder is <root>/versions/<v>, the tool
// lies in it and `current` names it; `cli` unchanged otherwise.
fs::path through_current_link(const fs::path& cli, const fs::path& own_path) {
    const auto root = install_root_of(own_path);
    if (!root) return cli;
    // This is the folder of the stable program path under the root; the tool's folder and the
    // app's own folder must both resolve to it, or else the path stays as found.
    const fs::path current = stable_program_path(*root).parent_path();
    if (!same_real_path(cli.parent_path(), current)) return cli;
    if (!same_real_path(own_path.parent_path(), current)) return cli;
    return current / cli.filename();
}

}  // namespace

Expected<BundledPrograms, CommandError> locate_bundled_programs(const fs::path& own_path) {
    const auto shim = locate_install_binary(own_path, "zavlin-shim", "ZAVLIN_SHIM");
    if (!shim) {
        return CommandError(
            "could not find the zavlin-shim binary that ships with this app. Reinstall zavlin, or "
            "set ZAVLIN_SHIM to its path.");
    }
    const auto cli = locate_install_binary(own_path, "zavlin", "ZAVLIN_CLI");
    if (!cli) {
        return CommandError(
            "could not find the zavlin command-line binary that ships with this app. Reinstall "
            "zavlin, or set ZAVLIN_CLI to its path.");
    }
    return BundledPrograms{*shim, through_current_link(*cli, own_path)};
}

}  // namespace zavlin::gui
