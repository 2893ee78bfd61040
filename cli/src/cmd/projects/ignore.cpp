/*
 * Carries out `ignore` and `unignore` on the registry's list of excluded folders. run_ignore opens
 * the core context and then does one of three things: lists the rules, clears them, or adds
 * resolved paths. Each change goes through update_registry, whose callback edits the stored
 * registry and returns whether to save it. Adding also rebuilds the shim database after the save,
 * while clearing and unignoring only save.
 */
#include "cmd/projects/ignore.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "model/registry.hpp"
#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"
#include "util/path_text.hpp"
#include "util/real_path.hpp"
#include "workflow/core_context.hpp"
#include "workflow/rehash.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// With json set, prints only a JSON array of path texts indented by two, which is `[]` when the
// list is empty. Otherwise it prints one display path per line, adding the hint only when there
// are none.
CommandResult list_rules(const ProjectRegistry& registry, bool json) {
    if (json) {
        nlohmann::json paths = nlohmann::json::array();
        for (const fs::path& path : registry.ignored) paths.push_back(path_to_text(path));
        print_out(paths.dump(2) + "\n");
        return ExitStatus{0};
    }
    std::string out;
    for (const fs::path& path : registry.ignored) out += display_path(path) + "\n";
    if (registry.ignored.empty()) {
        out += "Nothing is excluded.\n";
        out += dim(
            "Exclude a directory with `zv ignore <path>` \u2014 useful for a tree that carries a "
            "package.json without being a project you work on.");
        out += "\n";
    }
    print_out(out);
    return ExitStatus{0};
}

CommandResult clear_rules(const CoreContext& context) {
    std::size_t count = 0;
    auto cleared =
        update_registry(context.home, [&](ProjectRegistry& stored) -> Result<SaveChoice> {
            // The count is read inside the callback, from the registry as stored, so the message
            // reports the rules actually removed.
            count = stored.ignored.size();
            stored.ignored.clear();
            return SaveChoice::save;
        });
    if (!cleared) return CliError(cleared.error());
    print_out(fmt::format("{} {} ignore rule(s) removed\n", green("cleared"), count));
    print_out(fmt::format("{}\n", dim("Run `zv scan` to pick those directories up again.")));
    return ExitStatus{0};
}

CommandResult add_rules(const CoreContext& context, const std::vector<fs::path>& paths) {
    // Every path is resolved before the registry changes.
    std::vector<fs::path> resolved;
    for (const fs::path& typed : paths) {
        // Any path that cannot be resolved stops the whole command with its system message, such
        // as `nope: No such file or directory`, before any rule is saved.
        auto path = real_path(typed);
        if (!path)
            return CliError(fmt::format("{}: {}", display_path(typed), path.error().message()));
        resolved.push_back(std::move(*path));
    }
    std::size_t removed = 0;
    auto added = update_registry(context.home, [&](ProjectRegistry& stored) -> Result<SaveChoice> {
        // add_ignore_rule returns how many registered projects it dropped. Ignoring dev/a while
        // dev/a is registered adds 1.
        for (const fs::path& path : resolved) removed += add_ignore_rule(stored, path);
        return SaveChoice::save;
    });
    if (!added) return CliError(added.error());
    for (const fs::path& path : resolved)
        print_out(fmt::format("{} {}\n", green("ignoring"), display_path(path)));
    // Rebuilt after the save, so a failure here is reported even though the rules are already
    // stored.
    if (auto rehashed = rebuild_shim_db(context); !rehashed) return CliError(rehashed.error());
    if (removed != 0)
        print_out(
            fmt::format("  {}\n", dim(fmt::format("{} registered project(s) removed", removed))));
    print_out(fmt::format(
        "  {}\n", dim("They will be skipped on future scans. Undo with `zv unignore <path>`.")));
    return ExitStatus{0};
}

}  // namespace

CommandResult run_ignore(const Ignore& args) {
    auto context = open_core_context();
    if (!context) return CliError(context.error());
    // `--list` wins over everything else, and having neither paths nor `--clear` also lists.
    // Otherwise `--clear` wins over paths: `ignore --clear dev/a` clears every rule and adds
    // nothing.
    if (args.list || (args.paths.empty() && !args.clear)) {
        auto registry = load_registry(context->home);
        if (!registry) return CliError(registry.error());
        return list_rules(*registry, args.json);
    }
    if (args.clear) return clear_rules(*context);
    return add_rules(*context, args.paths);
}

CommandResult run_unignore(const Unignore& args) {
    auto context = open_core_context();
    if (!context) return CliError(context.error());
    // Each path as resolved when it still exists, else as typed.
    std::vector<std::pair<fs::path, fs::path>> wanted;
    for (const fs::path& typed : args.paths) {
        auto real = real_path(typed);
        // A folder that no longer exists cannot be resolved, so its typed path is kept and can
        // still match the rule stored while it existed.
        wanted.emplace_back(real ? *real : typed, typed);
    }
    std::vector<bool> removed;
    auto saved = update_registry(context->home, [&](ProjectRegistry& stored) -> Result<SaveChoice> {
        // Reset inside the callback so the vector holds one entry per wanted path, from the
        // callback's last run.
        removed.clear();
        for (const auto& [path, typed] : wanted)
            removed.push_back(unignore_path(stored, path) || unignore_path(stored, typed));
        return SaveChoice::save;
    });
    if (!saved) return CliError(saved.error());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const std::string shown = display_path(wanted[i].first);
        if (removed[i])
            print_out(fmt::format("{} {}\n", green("including"), shown));
        else
            print_out(fmt::format("{} {} was not ignored\n", yellow("note:"), shown));
    }
    // Printed whether or not any rule was removed.
    print_out(fmt::format("  {}\n", dim("Run `zv scan` to pick it up again.")));
    return ExitStatus{0};
}

}  // namespace zavlin
