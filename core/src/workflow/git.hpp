#pragma once
// Reading a project's git details by running the `git` program.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/git_info.hpp"

namespace zavlin {

// Runs `git -C <dir> <args...>` (git found on PATH, TZ=UTC, standard error ignored) and returns
// its standard output as UTF-8 (invalid bytes replaced) trimmed of white space; none when git
// cannot start, does not exit with 0, or prints nothing but white space.
std::optional<std::string> run_git(const std::filesystem::path& dir,
                                   const std::vector<std::string>& args);

// The remote "origin", the current branch and the last commit of the working tree at `dir`, each
// read by its own git command and absent when that command fails; none when `dir/.git` does not
// exist (a `.git` file, as in linked worktrees and submodules, counts). Never fails.
std::optional<GitInfo> read_git_info(const std::filesystem::path& dir);

}  // namespace zavlin
