#pragma once
// Reading a whole file where its absence is a normal case.

#include <filesystem>
#include <optional>
#include <string>

#include "util/expected.hpp"
#include "util/io_error.hpp"

namespace zavlin {

// The file's bytes; nothing when it does not exist (ENOENT); the operating-system error otherwise
// (a folder in its place fails with EISDIR).
Expected<std::optional<std::string>, IoError> read_file_if_exists(
    const std::filesystem::path& path);

}  // namespace zavlin
