#pragma once
// Paths turned into text for display, JSON and shim.db.

#include <filesystem>
#include <string>

namespace zavlin {

// The path's bytes with every invalid UTF-8 sequence replaced by U+FFFD.
std::string path_to_text(const std::filesystem::path& path);

}  // namespace zavlin
