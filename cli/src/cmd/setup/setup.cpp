#include "cmd/setup/setup.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cstdlib>
#include <filesystem>

#include "cmd/setup/setup_dry_run.hpp"
#include "cmd/setup/setup_runtime.hpp"
#include "cmd/setup/shell_choice.hpp"
#include "error/try.hpp"
#include "model/home.hpp"
#include "model/installed.hpp"
#include "model/runtime_kind.hpp"
#include "login_shell/rc_file.hpp"
#include "login_shell/rc_path.hpp"
#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"
#include "ui/rehash_line.hpp"
#include "util/path_compare.hpp"
#include "util/path_list.hpp"
#include "util/self_exe.hpp"
#include "workflow/core_context.hpp"
#include "workflow/install_files.hpp"
#include "workflow/launcher_install.hpp"
#include "workflow/rehash.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// True when an entry of this process's PATH is `folder`.
bool on_process_path(const fs::path& folder) {
    const char* value = std::getenv("PATH");
    if (value == nullptr) return false;
    for (const std::string_view entry : split_path_list(value)) {
        if (same_path(fs::path(entry), folder)) return true;
    }
    return false;
}

// Installs node@lts when no version of node is installed; versions of other kinds do not count.
Expected<void, CliError> install_node_if_missing(CoreContext& context) {
    auto node_versions = list_installed(context.home, RuntimeKind::node);
    if (!node_versions) return CliError(node_versions.error());
    if (!node_versions->empty()) return {};

    print_out(
        fmt::format("\n{} no runtime installed yet \u2014 fetching node@lts\n", dim("note:")));
    auto spec = parse_runtime_spec("node@lts");
    if (!spec) return CliError(spec.error());
    auto installed = install_setup_runtime(context, *spec);
    if (!installed) return std::move(installed).error();
    print_out(fmt::format("{} node v{}\n", green("installed"), version_to_string(*installed)));
    return {};
}

// Writes the block into the chosen shell's rc file and says what changed.
Expected<void, CliError> configure_shell(const Setup& args, const fs::path& home) {
    auto choice = detect_shell(args.shell, home);
    if (!choice) return std::move(choice).error();
    auto user_home = home_dir();
    if (!user_home) return std::move(user_home).error();
    const fs::path rc = rc_file_path(choice->shell, *user_home);
    auto outcome = write_rc_block(choice->shell, *user_home, home);
    if (!outcome) return CliError(outcome.error());

    const std::string rc_text = display_path(rc);
    if (*outcome == RcOutcome::unchanged) {
        print_out(fmt::format("{} {} is already set up\n", dim("unchanged"), rc_text));
    } else {
        print_out(fmt::format("{} {} block in {}\n", green(rc_outcome_name(*outcome)),
                              shell_name(choice->shell), rc_text));
    }

    if (!on_process_path(shims_dir(home))) {
        // The command is meant to be pasted, so the path is quoted for the shell.
        const std::string command = choice->shell == Shell::fish
                                        ? std::string("exec fish")
                                        : "source " + display_text(shell_quote(rc.native()));
        print_out(fmt::format("\nOpen a new terminal, or run:\n  {}\n", bold(command)));
    }
    return {};
}

}  // namespace

CommandResult run_setup(const Setup& args) {
    if (args.dry_run) return run_setup_dry_run(args.json);

    // The context, then the program being run and the launcher that ships with it.
    auto context = open_core_context();
    if (!context) return context.error();
    const fs::path& home = context->home;
    auto own = self_exe_path();
    if (!own) {
        return CliError(own.error().message()).context("could not locate the zavlin executable");
    }
    const auto shim = locate_install_binary(*own, "zavlin-shim", "ZAVLIN_SHIM");
    if (!shim) {
        return CliError(fmt::format(
            "could not find the `zavlin-shim` binary next to {}.\n  It ships alongside `zavlin`; "
            "set ZAVLIN_SHIM=/path/to/zavlin-shim if you moved it.",
            display_path(*own)));
    }

    // The launcher, the program and one shim per managed command.
    ZV_TRY(install_launcher_files(home, *shim, *own));
    const auto names = sorted_managed_commands();
    print_out(fmt::format("{} {} shims in {}\n", green("installed"), names.size(),
                          display_path(shims_dir(home))));
    print_out(fmt::format("  {}\n", dim(fmt::format("{}", fmt::join(names, ", ")))));

    // Node, so that the shims have something behind them.
    if (!args.no_runtime) {
        if (auto node = install_node_if_missing(*context); !node) return std::move(node).error();
    }

    // The cache, always.
    auto summary = rebuild_shim_db(*context);
    if (!summary) return summary.error();
    print_out(shim_db_rebuilt_line(summary->entries));

    // The shell: only examined now, with everything above already in place.
    if (args.no_rc) {
        auto choice = detect_shell(args.shell, home);
        if (!choice) return std::move(choice).error();
        print_out(fmt::format("\n{} skipped the shell config. Add this yourself:\n{}\n",
                              yellow("note:"), choice->block));
        return ExitStatus{0};
    }
    ZV_TRY(configure_shell(args, home));

    print_out("\nThen `zv` and `node` come from zavlin. Check with `zv doctor`.\n");
    return ExitStatus{0};
}

}  // namespace zavlin
