/*
 * Implements `pin` and `unpin` for a project folder's `.zavlinrc`. Both first resolve the target
 * folder and open the core context. run_pin turns every spec into an exact installed version
 * through match_specs, so nothing is written unless all of them match, and hands the list to
 * pin_project, which edits the file, the registry and the cache. run_unpin parses the runtime
 * names and lets unpin_project drop their lines. It then reports what went and resolves node in
 * the folder to show what node falls back to.
 */
#include "cmd/projects/pin.hpp"

#include <fmt/format.h>

#include "cmd/projects/command_resolution.hpp"
#include "cmd/projects/project_folder.hpp"
#include "cmd/projects/resolution_problem.hpp"
#include "cmd/projects/target_dir.hpp"
#include "cmd/runtimes/spec_argument.hpp"
#include "model/installed.hpp"
#include "model/version_spec.hpp"
#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"
#include "workflow/core_context.hpp"
#include "workflow/pin_edit.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// The installed version each spec selects; the first spec that is malformed or matches nothing
// stops it.
Expected<std::vector<PinRequest>, CliError> match_specs(const CoreContext& context,
                                                        const std::vector<std::string>& specs) {
    std::vector<PinRequest> pins;
    for (const std::string& text : specs) {
        auto spec = parse_spec_argument(text);
        // A malformed spec returns its own error; for example, `ruby@3` fails as an unknown
        // runtime.
        if (!spec) return std::move(spec).error();
        auto match = best_installed_match(context.home, spec->kind, spec->version);
        // An error from the lookup itself is kept apart from a lookup that ran but found nothing,
        // which gets the install hint.
        if (!match) return CliError(match.error());
        if (!*match) return no_installed_match(*spec);
        // The exact version is stored, not the spec: node@20 becomes 20.18.0 when that version is
        // installed.
        pins.push_back({spec->kind, (*match)->version});
    }
    return pins;
}

}  // namespace

CommandResult run_pin(const Pin& args) {
    // Folder and context; every spec must match before anything is written.
    auto folder = resolve_target_dir(args.dir);
    if (!folder) return std::move(folder).error();
    auto context = open_core_context();
    if (!context) return CliError(context.error());
    auto pins = match_specs(*context, args.specs);
    if (!pins) return std::move(pins).error();

    // The file, the registry, the cache.
    auto pinned = pin_project(*context, *folder, *pins, PinFileRead::lenient);
    if (!pinned) return CliError(pinned.error());

    // The file as written: another command may change it any time after.
    std::string listing =
        fmt::format("{} {}\n", green("pinned"), display_path(pin_file_path(*folder)));
    // Lists the lines that pin_project reports having written rather than rereading the file,
    // which another command may change in the meantime.
    for (const std::string& line : pinned->lines)
        listing += fmt::format("  {}\n", display_text(line));
    print_out(listing);
    print_out(
        fmt::format("{}\n", dim("  Commit this file and your team lands on the same versions.")));
    // The pins stand even when registration was skipped, as for a path that is not valid UTF-8;
    // only a warning is printed.
    if (!pinned->registered) warn_not_registered(*folder);
    return ExitStatus{0};
}

CommandResult run_unpin(const Unpin& args) {
    // Folder, context and the kinds asked for.
    auto folder = resolve_target_dir(args.dir);
    if (!folder) return std::move(folder).error();
    auto context = open_core_context();
    if (!context) return CliError(context.error());
    std::vector<RuntimeKind> kinds;
    for (const std::string& name : args.runtimes) {
        auto kind = parse_runtime_kind(name);
        if (!kind) return CliError(kind.error());
        kinds.push_back(*kind);
    }

    // The edit, and the cache when there was a file to edit.
    const fs::path path = pin_file_path(*folder);
    auto outcome = unpin_project(*context, *folder, kinds, PinFileRead::lenient);
    if (!outcome) return CliError(outcome.error());

    // What went.
    if (outcome->removed.empty()) {
        print_out(
            fmt::format("{} nothing was pinned in {}\n", yellow("note:"), display_path(path)));
        return ExitStatus{0};
    }
    std::string names;
    // One name per removed line, so a file with two node lines reports `node, node`.
    for (RuntimeKind kind : outcome->removed) {
        if (!names.empty()) names += ", ";
        names += runtime_kind_name(kind);
    }
    print_out(fmt::format("{} {}\n", green("unpinned"), names));
    const std::string state = outcome->file_remains
                                  ? fmt::format("{} still pins other runtimes", display_path(path))
                                  : fmt::format("{} removed", display_path(path));
    print_out(fmt::format("  {}\n", dim(state)));

    // What node resolves to here now.
    auto node = resolve_kind_in_dir(*context, RuntimeKind::node, *folder);
    if (!node) return CliError(node.error());
    // Nothing is printed when node resolves to no version here.
    if (const auto* resolved = node->resolution.resolved()) {
        print_out(
            fmt::format("  node here is now {} {}\n", version_to_string(resolved->version),
                        dim(fmt::format("({})", default_origin_label(resolved->declaration)))));
    }
    return ExitStatus{0};
}

}  // namespace zavlin
