#include "commands/bodies/project_commands.hpp"

#include <algorithm>

#include "commands/frame/command_args.hpp"
#include "console/stderr_writer.hpp"
#include "model/registry.hpp"
#include "util/path_compare.hpp"
#include "util/path_text.hpp"
#include "util/real_path.hpp"
#include "util/user_home.hpp"
#include "view/project_git_view.hpp"
#include "view/project_view_json.hpp"
#include "view/scan_summary.hpp"
#include "workflow/git.hpp"
#include "workflow/rehash.hpp"
#include "workflow/scan.hpp"

namespace zavlin::gui {
namespace fs = std::filesystem;
namespace {

// The real path of `path`, or the platform's text for why there is none.
Expected<fs::path, CommandError> resolve_folder(const fs::path& path) {
    auto real = real_path(path);
    if (!real) return CommandError(os_error_text(real.error()));
    return std::move(*real);
}

// Git could tell nothing at all: not one of its commands ran (it is missing from the PATH, or the
// repository is locked or damaged).
bool tells_nothing(const GitInfo& git) {
    return git == GitInfo{};
}

ProjectGitView git_view_of(const ProjectRecord& record) {
    return build_project_git_view(record.git, record.last_modified, today_utc());
}

}  // namespace

CommandOutcome scan_body(const CommandCall& call) {
    const CommandArgs args(call);
    auto root = args.text("root");
    if (!root) return std::move(root).error();
    auto sizes = args.flag("sizes");
    if (!sizes) return std::move(sizes).error();
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();

    // The page suggests "~/dev"; the folder is resolved to its real path before anything is read.
    auto folder = resolve_folder(expand_user_home(*root, context->user_home));
    if (!folder) return std::move(folder).error();
    ScanOptions options;
    options.ignore_files = true;
    options.sizes = *sizes;
    auto outcome = command_step(scan_projects(*context, {*folder}, options));
    if (!outcome) return std::move(outcome).error();
    for (const fs::path& skipped : outcome->skipped)
        print_escaped("warning: " + skipped_project_warning(skipped) + "\n");
    for (const UnreadFolder& unread : outcome->unread)
        print_escaped("warning: " + unread_folder_warning(unread) + "\n");
    return json_answer(scan_summary(*outcome));
}

CommandOutcome ignore_project_body(const CommandCall& call) {
    auto path = CommandArgs(call).text("path");
    if (!path) return std::move(path).error();
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();
    auto folder = resolve_folder(*path);
    if (!folder) return std::move(folder).error();

    // Saved and rehashed also when the folder was covered already.
    std::uint64_t removed = 0;
    auto saved = command_step(
        update_registry(context->home, [&](ProjectRegistry& stored) -> Result<SaveChoice> {
            removed = add_ignore_rule(stored, *folder);
            return SaveChoice::save;
        }));
    if (!saved) return std::move(saved).error();
    ZV_TRY(command_step(rebuild_shim_db(*context)));
    return removed;
}

CommandOutcome unignore_project_body(const CommandCall& call) {
    auto path = CommandArgs(call).text("path");
    if (!path) return std::move(path).error();
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();

    // A folder that has gone is looked for as it was given.
    const fs::path given(*path);
    auto real = real_path(given);
    const fs::path folder = real ? std::move(*real) : given;
    bool removed = false;
    auto saved = command_step(
        update_registry(context->home, [&](ProjectRegistry& stored) -> Result<SaveChoice> {
            removed = unignore_path(stored, folder) || unignore_path(stored, given);
            return SaveChoice::save;
        }));
    if (!saved) return std::move(saved).error();
    return removed;
}

CommandOutcome ignored_projects_body(const CommandCall&) {
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();
    auto registry = command_step(load_registry(context->home));
    if (!registry) return std::move(registry).error();
    nlohmann::ordered_json paths = nlohmann::ordered_json::array();
    for (const fs::path& path : registry->ignored) paths.push_back(path_to_text(path));
    return paths;
}

CommandOutcome project_git_body(const CommandCall& call) {
    auto path = CommandArgs(call).text("path");
    if (!path) return std::move(path).error();
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();
    const fs::path folder(*path);

    // Only a registered project is looked at, by the path as given.
    auto registry = command_step(load_registry(context->home));
    if (!registry) return std::move(registry).error();
    const ProjectRecord* known = find_project_by_path(registry->projects, folder);
    if (known == nullptr) return nullptr;

    // Git runs without the registry's lock; what it tells is stored under it, on the registry as
    // it stands then, so a scan, pin or ignore that finished meanwhile is kept. When git tells
    // nothing at all the stored facts stay: they are older, but not wrong.
    const std::optional<GitInfo> fresh = read_git_info(folder);
    const bool keep_stored = !fresh || tells_nothing(*fresh) || *fresh == known->git;
    if (keep_stored) {
        if (!known->git) return nullptr;
        return json_answer(git_view_of(*known));
    }
    std::optional<ProjectRecord> updated;
    auto saved = command_step(
        update_registry(context->home, [&](ProjectRegistry& stored) -> Result<SaveChoice> {
            const auto record = std::find_if(
                stored.projects.begin(), stored.projects.end(),
                [&](const ProjectRecord& entry) { return same_path(entry.path, folder); });
            if (record == stored.projects.end()) return SaveChoice::keep;
            const bool changed = record->git != fresh;
            record->git = fresh;
            updated = *record;
            return changed ? SaveChoice::save : SaveChoice::keep;
        }));
    if (!saved) return std::move(saved).error();
    // A project that left the registry meanwhile is shown as git tells it now.
    if (!updated) {
        updated = *known;
        updated->git = fresh;
    }
    return json_answer(git_view_of(*updated));
}

CommandOutcome rehash_body(const CommandCall&) {
    auto context = load_config_for_command();
    if (!context) return std::move(context).error();
    auto summary = command_step(rebuild_shim_db(*context));
    if (!summary) return std::move(summary).error();
    return summary->entries;
}

}  // namespace zavlin::gui
