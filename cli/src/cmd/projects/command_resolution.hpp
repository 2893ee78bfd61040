#pragma once
// What a folder resolves a runtime kind, or a managed command name, to.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "error/core_error.hpp"
#include "model/dir_resolution.hpp"
#include "model/runtime_kind.hpp"
#include "ui/cli_error.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

// One kind's answer with the warnings of the version files read for it.
struct KindLookup {
    KindResolution resolution;
    std::vector<FileWarning> warnings;
};

// The answer for a command name: the kind that provides it and, when that kind resolves to an
// installed version holding the command as a regular file, the executable's path.
struct CommandResolution {
    KindResolution resolution;
    std::optional<std::filesystem::path> executable;
};

// The first kind, in kind order, whose command names hold `command` (exact bytes); nothing else.
std::optional<RuntimeKind> kind_providing(std::string_view command);

// Resolves `kind` for `dir` against the installed versions and the configured defaults, reading
// version files up to the user's home folder. Fails when the inventory cannot be read, or a
// version file the answer depends on could not be (resolve_kind).
Result<KindLookup> resolve_kind_in_dir(const CoreContext& context, RuntimeKind kind,
                                       const std::filesystem::path& dir);

// Resolves the kind providing `command` for `dir`, warnings dropped. CoreError::Config
// "`{}` is not provided by any runtime zavlin manages" for a name no kind provides; inventory and
// version-file errors as they come.
Result<CommandResolution> resolve_command(const CoreContext& context, std::string_view command,
                                          const std::filesystem::path& dir);

// resolve_command for a command about to run: an answer that holds an executable, else the error
// to show (the core's, or the resolution problem that explains why nothing runs).
Expected<CommandResolution, CliError> resolve_runnable_command(const CoreContext& context,
                                                               std::string_view command,
                                                               const std::filesystem::path& dir);

}  // namespace zavlin
