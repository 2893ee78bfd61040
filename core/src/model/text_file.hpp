#pragma once
// Reading the text files zavlin keeps or edits (config.json, projects.json, metadata, caches, rc
// files): whole, as UTF-8, with failures as CoreError::Io naming the file.

#include <filesystem>
#include <optional>
#include <string>

#include "error/core_error.hpp"

namespace zavlin {

// The file as UTF-8 text; nothing when it does not exist; CoreError::Io naming `path` otherwise,
// content that is not valid UTF-8 included.
Result<std::optional<std::string>> read_text_file_if_exists(const std::filesystem::path& path);

// `bytes` read from `path`, refused with CoreError::Io naming `path` when they are not UTF-8.
Result<std::optional<std::string>> require_utf8(const std::filesystem::path& path,
                                                std::optional<std::string> bytes);

}  // namespace zavlin
