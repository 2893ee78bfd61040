#include "cmd/projects/ignore.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "model/registry.hpp"
#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "util/path_compare.hpp"
#include "util/path_text.hpp"
#include "util/real_path.hpp"
#include "workflow/core_context.hpp"
#include "workflow/rehash.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

CommandResult list_rules(const ProjectRegistry& registry, bool json) {
    if (json) {
        nlohmann::json paths = nlohmann::json::array();
        for (const fs::path& path : registry.ignored) paths.push_back(path_to_text(path));
        print_out(paths.dump(2) + "\n");
        return ExitStatus{0};
    }
    std::string out;
    for (const fs::path& path : registry.ignored) out += path_to_text(path) + "\n";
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

CommandResult clear_rules(const CoreContext& context, ProjectRegistry& registry) {
    const std::size_t count = registry.ignored.size();
    registry.ignored.clear();
    if (auto saved = save_registry(context.home, registry); !saved) return CliError(saved.error());
    print_out(fmt::format("{} {} ignore rule(s) removed\n", green("cleared"), count));
    print_out(fmt::format("{}\n", dim("Run `zv scan` to pick those directories up again.")));
    return ExitStatus{0};
}

// Adds one rule unless a rule covers the path already; returns the registered projects removed.
std::size_t add_rule(ProjectRegistry& registry, const fs::path& path) {
    const bool covered =
        std::any_of(registry.ignored.begin(), registry.ignored.end(),
                    [&](const fs::path& rule) { return path_is_within(path, rule); });
    if (covered) return 0;
    std::erase_if(registry.ignored,
                  [&](const fs::path& rule) { return path_is_within(rule, path); });
    registry.ignored.push_back(path);
    std::stable_sort(registry.ignored.begin(), registry.ignored.end(), PathLess{});
    return std::erase_if(registry.projects, [&](const ProjectRecord& project) {
        return path_is_within(project.path, path);
    });
}

CommandResult add_rules(const CoreContext& context, ProjectRegistry& registry,
                        const std::vector<fs::path>& paths) {
    std::size_t removed = 0;
    for (const fs::path& typed : paths) {
        auto path = real_path(typed);
        if (!path)
            return CliError(fmt::format("{}: {}", path_to_text(typed), path.error().message()));
        removed += add_rule(registry, *path);
        print_out(fmt::format("{} {}\n", green("ignoring"), path_to_text(*path)));
    }
    if (auto saved = save_registry(context.home, registry); !saved) return CliError(saved.error());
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
    auto registry = load_registry(context->home);
    if (!registry) return CliError(registry.error());

    if (args.list || (args.paths.empty() && !args.clear)) return list_rules(*registry, args.json);
    if (args.clear) return clear_rules(*context, *registry);
    return add_rules(*context, *registry, args.paths);
}

CommandResult run_unignore(const Unignore& args) {
    auto context = open_core_context();
    if (!context) return CliError(context.error());
    auto registry = load_registry(context->home);
    if (!registry) return CliError(registry.error());

    for (const fs::path& typed : args.paths) {
        auto real = real_path(typed);
        const fs::path path = real ? *real : typed;
        const bool removed = unignore_path(*registry, path) || unignore_path(*registry, typed);
        if (removed)
            print_out(fmt::format("{} {}\n", green("including"), path_to_text(path)));
        else
            print_out(fmt::format("{} {} was not ignored\n", yellow("note:"), path_to_text(path)));
    }
    if (auto saved = save_registry(context->home, *registry); !saved)
        return CliError(saved.error());
    print_out(fmt::format("  {}\n", dim("Run `zv scan` to pick it up again.")));
    return ExitStatus{0};
}

}  // namespace zavlin
