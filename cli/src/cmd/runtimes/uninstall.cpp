/*
 * Removes one installed runtime version. It parses the spec and opens the core context, then
 * requires an exact version and checks that it is installed. It measures the version's folder,
 * removes it, and rebuilds the shim database. Each step returns a CliError at its first failure,
 * so a later step runs only after every earlier one has succeeded.
 */
#include "cmd/runtimes/uninstall.hpp"

#include <fmt/format.h>

#include <system_error>

#include "cmd/runtimes/spec_argument.hpp"
#include "model/home.hpp"
#include "model/installed.hpp"
#include "ui/bytes.hpp"
#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"
#include "ui/rehash_line.hpp"
#include "workflow/core_context.hpp"
#include "workflow/rehash.hpp"
#include "workflow/uninstall_runtime.hpp"

namespace zavlin {

CommandResult run_uninstall(const Uninstall& args) {
    auto spec = parse_spec_argument(args.spec);
    if (!spec) return spec.error();
    auto context = open_core_context();
    if (!context) return CliError(context.error());
    const std::string_view kind_name = runtime_kind_name(spec->kind);

    // Only an exact version names one folder to remove.
    const auto* exact = spec->version.get_if<VersionSpec::Exact>();
    if (exact == nullptr) {
        return CliError(fmt::format(
            "`uninstall` needs an exact version, got `{}`.\n  Run `zv ls` and repeat the version "
            "you want removed, e.g. `zv uninstall {}@20.18.0`.",
            display_text(version_spec_to_string(spec->version)), kind_name));
    }
    const std::string version = version_to_string(exact->version);

    // It must be installed.
    auto installed = read_installed_version(context->home, spec->kind, exact->version);
    // There are two levels of failure: an outer error means the installed record could not be
    // read, while an empty inner value means nothing is installed at that version.
    if (!installed) return CliError(installed.error());
    if (!*installed) return CliError(fmt::format("{} v{} is not installed", kind_name, version));

    // What removing it frees.
    auto size = directory_size((*installed)->dir);
    if (!size) return CliError(size.error());

    // Remove the folder, unless it went away meanwhile: out of sight first, then deleted.
    const auto dir = version_dir(context->home, spec->kind, version);
    std::error_code ec;
    // The error_code overload does not throw; a filesystem error here makes is_directory return
    // false, and that case is reported as not installed.
    if (!std::filesystem::is_directory(dir, ec)) {
        return CliError(CoreError::NotInstalled{std::string(kind_name), version});
    }
    if (auto removed = uninstall_runtime(context->home, spec->kind, exact->version); !removed) {
        return CliError(removed.error());
    }
    print_out(fmt::format("{} {} v{} ({} freed) from {}\n", green("removed"), kind_name, version,
                          format_bytes(*size), display_path(dir)));

    // Shims stop offering the removed version.
    auto summary = rebuild_shim_db(*context);
    if (!summary) return CliError(summary.error());
    print_out(shim_db_rebuilt_line(summary->entries));
    return ExitStatus{0};
}

}  // namespace zavlin
