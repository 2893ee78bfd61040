#pragma once
// Reading the text files zavlin keeps or edits (config.json, projects.json, metadata, caches, rc
// files): whole, as UTF-8, with failures as CoreError::Io naming the file.

#include <filesystem>
#include <optional>
#include <string>

#include "error/core_error.hpp"
#include "util/read_file.hpp"

namespace zavlin {

// The file as UTF-8 text; nothing when it does not exist; CoreError::Io naming `path` otherwise:
// content that is not valid UTF-8, something other than a regular file, or a file over
// `max_bytes` included.
Result<std::optional<std::string>> read_text_file_if_exists(const std::filesystem::path& path,
                                                            std::size_t max_bytes = k_store_limit);

// `bytes` read from `path`, refused with CoreError::Io naming `path` when they are not UTF-8.
Result<std::optional<std::string>> require_utf8(const std::filesystem::path& path,
                                                std::optional<std::string> bytes);

}  // namespace zavlin
