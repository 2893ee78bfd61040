#pragma once
// The folder a resolution command works on.

#include <filesystem>
#include <optional>

#include "ui/cli_error.hpp"
#include "util/expected.hpp"

namespace zavlin {

// The working directory as the system reports it (links not resolved further); fails with
// "could not read the current directory", the system's error as cause.
Expected<std::filesystem::path, CliError> current_directory();

// `dir` when given, else the working directory, made absolute with every symbolic link resolved.
// Fails with "no such directory: {}" naming the folder, the system's error as cause.
Expected<std::filesystem::path, CliError> resolve_target_dir(
    const std::optional<std::filesystem::path>& dir);

}  // namespace zavlin
