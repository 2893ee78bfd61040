#include "cmd/runtimes/install.hpp"

#include <fmt/format.h>

#include <memory>

#include "cmd/runtimes/spec_argument.hpp"
#include "model/home.hpp"
#include "progress/json_line.hpp"
#include "progress/json_lines_progress.hpp"
#include "progress/progress_bar.hpp"
#include "ui/bytes.hpp"
#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"
#include "ui/rehash_line.hpp"
#include "util/path_text.hpp"
#include "workflow/core_context.hpp"
#include "workflow/install_runtime.hpp"
#include "workflow/rehash.hpp"

namespace zavlin {
namespace {

// "arm64" or "x86_64" from the metadata; none without it.
std::optional<std::string_view> shown_arch(const InstalledRuntime& installed) {
    if (!installed.metadata) return std::nullopt;
    return arch_display_name(installed.metadata->arch);
}

bool rosetta_of(const InstalledRuntime& installed) {
    return installed.metadata && installed.metadata->rosetta;
}

}  // namespace

nlohmann::json install_done_object(const InstalledRuntime& installed, bool is_default,
                                   std::uint64_t size_bytes, std::uint64_t shim_entries) {
    nlohmann::json done = {
        {"arch", nullptr},
        {"event", "done"},
        {"is_default", is_default},
        // A path that is not UTF-8 is shown with U+FFFD in place of the bad bytes.
        {"path", path_to_text(installed.dir)},
        {"rosetta", rosetta_of(installed)},
        {"runtime", runtime_kind_name(installed.kind)},
        {"shim_entries", shim_entries},
        {"size_bytes", size_bytes},
        {"version", version_to_string(installed.version)},
    };
    if (auto arch = shown_arch(installed)) done["arch"] = *arch;
    return done;
}

CommandResult run_install(const Install& args) {
    auto spec = parse_spec_argument(args.spec);
    if (!spec) return spec.error();
    auto context = open_core_context();
    if (!context) return CliError(context.error());
    const std::string spec_text = runtime_spec_text(*spec);

    // Whether the family had a default before this install.
    const bool had_default = context->config.defaults.contains(spec->kind);

    // Name the release before downloading it; the pipeline installs this very release.
    if (!args.json) print_err(fmt::format("Resolving {}\u2026\n", spec_text));
    auto chosen = choose_release(*context, *spec);
    if (!chosen) {
        return CliError(chosen.error()).context(fmt::format("could not resolve {}", spec_text));
    }
    const std::string version = version_to_string(chosen->resolved.release.version);

    // An arm64 machine about to get the x86-64 build.
    if (chosen->resolved.rosetta && !args.json) {
        print_err(fmt::format(
            "  {} {} v{} has no {} arm64 build; installing the x86_64 build, which runs under "
            "Rosetta 2.\n",
            yellow("note:"), runtime_kind_name(spec->kind), version,
            k_build_platform_display_name));
    }

    // Install with the progress display the output form asks for.
    std::unique_ptr<InstallProgress> progress;
    if (args.json) {
        progress = std::make_unique<JsonLinesProgress>();
    } else {
        progress = std::make_unique<ProgressBar>();
    }
    auto installed = install_release(*context, *chosen, *progress);
    if (!installed) {
        return CliError(installed.error())
            .context(fmt::format("installing {} v{}", runtime_kind_name(spec->kind), version));
    }
    const RuntimeKind kind = installed->kind;
    const bool is_default = is_configured_default(context->config.defaults, kind,
                                                  version_to_string(installed->version));

    // The size on disk of what was just installed.
    auto size = directory_size(installed->dir);
    if (!size) return CliError(size.error());

    // The scripting form: rehash, then the result line after the progress lines.
    if (args.json) {
        auto summary = rebuild_shim_db(*context);
        if (!summary) return CliError(summary.error());
        emit_json_line(install_done_object(*installed, is_default, *size, summary->entries));
        return ExitStatus{0};
    }

    // The form for people.
    const auto arch = shown_arch(*installed);
    print_out(fmt::format("{} {} v{} ({}{}) \u2192 {}\n", green("installed"),
                          runtime_kind_name(kind), version_to_string(installed->version),
                          arch ? *arch : "unknown arch", rosetta_of(*installed) ? ", rosetta" : "",
                          display_path(installed->dir)));
    print_out(fmt::format("  {} on disk\n", format_bytes(*size)));
    auto summary = rebuild_shim_db(*context);
    if (!summary) return CliError(summary.error());
    print_out(shim_db_rebuilt_line(summary->entries));
    if (!had_default && is_default) {
        print_out(fmt::format("  {} it is now the default for `{}`\n", dim("and"),
                              runtime_kind_name(kind)));
    }
    return ExitStatus{0};
}

}  // namespace zavlin
