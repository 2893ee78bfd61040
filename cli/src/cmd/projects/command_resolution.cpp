/*
 * Maps a command name to the runtime kind that provides it and resolves that kind for a folder.
 * The resolution uses a freshly built installed index and the configured defaults. It then checks
 * that the resolved version's folder holds the command as a file. resolve_command builds on
 * resolve_kind_in_dir, and resolve_runnable_command builds on resolve_command; each layer adds one
 * check and passes earlier errors up unchanged.
 */
#include "cmd/projects/command_resolution.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "cmd/projects/resolution_problem.hpp"
#include "model/installed.hpp"
#include "ui/quoting.hpp"

namespace zavlin {
namespace fs = std::filesystem;

std::optional<RuntimeKind> kind_providing(std::string_view command) {
    for (RuntimeKind kind : k_all_kinds) {
        const auto names = managed_commands(kind);
        // The first kind in k_all_kinds order wins, so a name listed by two kinds goes to the
        // earlier one.
        if (std::find(names.begin(), names.end(), command) != names.end()) return kind;
    }
    return std::nullopt;
}

Result<KindLookup> resolve_kind_in_dir(const CoreContext& context, RuntimeKind kind,
                                       const fs::path& dir) {
    auto index = build_installed_index(context.home);
    if (!index) return std::move(index).error();
    const DirResolver resolver(context.user_home, *index, context.config.defaults);
    // A fresh cache per call; its warnings are taken only after resolve_kind has finished with it,
    // and go back with the answer.
    VersionFileCache cache;
    auto resolution = resolve_kind(resolver, kind, dir, cache);
    if (!resolution) return std::move(resolution).error();
    return KindLookup{std::move(*resolution), cache.take_warnings()};
}

Result<CommandResolution> resolve_command(const CoreContext& context, std::string_view command,
                                          const fs::path& dir) {
    // The kind that provides the command.
    const auto kind = kind_providing(command);
    if (!kind)
        return config_error(fmt::format("`{}` is not provided by any runtime zavlin manages",
                                        display_text(command)));

    // The kind's answer; only a resolved one can name an executable.
    auto lookup = resolve_kind_in_dir(context, *kind, dir);
    if (!lookup) return std::move(lookup).error();
    // The executable starts empty. Each early return below hands back the resolution without one,
    // and resolve_runnable_command turns that into a resolution problem.
    CommandResolution answer{std::move(lookup->resolution), std::nullopt};
    const auto* resolved = answer.resolution.resolved();
    if (resolved == nullptr) return answer;

    // The installed version; its folder may have gone since the index was built.
    auto installed = read_installed_version(context.home, *kind, resolved->version);
    if (!installed) return std::move(installed).error();
    // An empty optional means the version's folder has gone since the index was built. That is an
    // answer without an executable, not an error.
    if (!*installed) return answer;

    // The command inside its folder of executables, when it is a regular file (links followed).
    fs::path candidate = (*installed)->bin / command;
    std::error_code ec;
    // The error code keeps a failing status check from throwing. A missing entry, a directory of
    // that name or any failure all leave executable empty.
    if (fs::is_regular_file(candidate, ec)) answer.executable = std::move(candidate);
    return answer;
}

Expected<CommandResolution, CliError> resolve_runnable_command(const CoreContext& context,
                                                               std::string_view command,
                                                               const fs::path& dir) {
    auto answer = resolve_command(context, command, dir);
    if (!answer) return CliError(answer.error());
    if (!answer->executable)
        return CliError(resolution_problem(context.home, answer->resolution, command));
    return std::move(*answer);
}

}  // namespace zavlin
