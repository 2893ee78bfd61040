#pragma once
// What users are told about a declaration's origin and about a resolution that runs nothing.

#include <filesystem>
#include <string>
#include <string_view>

#include "model/dir_resolution.hpp"

namespace zavlin {

// "{file} ({label})" for a declaration read from a file (invalid UTF-8 shown as U+FFFD),
// "global default (config.json)" for the configured default.
std::string default_origin_label(const Declaration& declaration);

// Why `command` has no executable under this answer, with the command line that fixes it.
// An undeclared kind reads the installed versions of `home` (an unreadable list counts as empty).
std::string resolution_problem(const std::filesystem::path& home, const KindResolution& resolution,
                               std::string_view command);

}  // namespace zavlin
