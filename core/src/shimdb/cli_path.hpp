#pragma once
// Where setup installs the command-line tool that launchers hand uncached commands to.

#include <filesystem>

namespace zavlin {

// <home>/libexec/zavlin, whether or not it exists.
std::filesystem::path cli_binary_path(const std::filesystem::path& home);

}  // namespace zavlin
