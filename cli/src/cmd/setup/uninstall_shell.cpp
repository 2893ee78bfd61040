#include "cmd/setup/uninstall_shell.hpp"

#include <fmt/format.h>

#include <filesystem>

#include "cmd/setup/shell_choice.hpp"
#include "model/home.hpp"
#include "model/runtime_kind.hpp"
#include "login_shell/rc_file.hpp"
#include "login_shell/rc_path.hpp"
#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"
#include "util/text.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// Removes `path`; true only when something was there and is gone.
bool remove_quietly(const fs::path& path) {
    std::error_code ec;
    return fs::remove(path, ec);
}

}  // namespace

CommandResult run_uninstall_shell(const UninstallShell& args) {
    auto context = open_core_context();
    if (!context) return context.error();
    const fs::path& home = context->home;
    const fs::path bin = shims_dir(home);

    // The links in bin, then the installed launcher and program.
    remove_quietly(bin / "zavlin");
    std::size_t removed = 0;
    for (const std::string_view name : sorted_managed_commands()) {
        if (remove_quietly(bin / name)) ++removed;
    }
    remove_quietly(libexec_dir(home) / "zavlin-shim");
    remove_quietly(cli_binary_path(home));
    print_out(fmt::format("{} {} shims from {}\n", green("removed"), removed, display_path(bin)));

    // The block in each shell's rc file (only the named shell's with --shell).
    auto user_home = home_dir();
    if (!user_home) return std::move(user_home).error();
    const std::optional<std::string> only =
        args.shell ? std::optional(ascii_lower(*args.shell)) : std::nullopt;
    bool any_block = false;
    for (const Shell shell : k_all_shells) {
        if (only && *only != shell_name(shell)) continue;
        const fs::path rc = rc_file_path(shell, *user_home);
        auto had_block = remove_rc_block_from_file(rc);
        if (!had_block) return had_block.error();
        if (!*had_block) continue;
        any_block = true;
        print_out(fmt::format("{} zavlin block from {}\n", green("removed"), display_path(rc)));
    }
    if (!any_block) print_out(dim("no shell config contained a zavlin block") + "\n");

    // The command is meant to be pasted, so the path is quoted for the shell.
    print_out(fmt::format("\nInstalled runtimes are untouched. To remove them too:\n  rm -rf {}\n",
                          display_text(shell_quote(home.native()))));
    return ExitStatus{0};
}

}  // namespace zavlin
