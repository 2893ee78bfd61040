#pragma once
// The folder `pin` and `unpin` work on, and how they describe a node resolution.

#include <filesystem>
#include <optional>
#include <string>

#include "main/cli_error.hpp"
#include "model/dir_resolution.hpp"
#include "util/expected.hpp"

namespace zavlin {

// `dir` when given, else the working directory, made absolute with every link resolved. Fails
// with "could not read the current directory" or "no such directory: {}", the system's error
// as cause.
Expected<std::filesystem::path, CliError> pin_target_folder(
    const std::optional<std::filesystem::path>& dir);

// "{file} ({label})" for a declaration with a file, "{label} (config.json)" for the global default.
std::string declaration_origin(const Declaration& declaration);

}  // namespace zavlin
