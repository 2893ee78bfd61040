#pragma once
// Git repositories for tests: made with fixed dates and names, away from the user's and the
// system's git configuration.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "util/process.hpp"

namespace zavlin::test_support {

// Variables that keep git from reading any configuration but the repository's own.
std::vector<EnvSetting> private_git_env();

// Runs `git -C dir args...` with the private environment and, when given, `date` as author and
// committer date (e.g. "2024-05-01T12:00:00+00:00"); a failure fails the current test.
void run_git_in(const std::filesystem::path& dir, std::vector<std::string> args,
                const std::string& date = "");

// A new repository on branch main at `dir` (created when missing) with one empty commit
// "Initial commit" by "Ada Lovelace" at `date`, and `remote` as origin when given.
void make_git_repo(const std::filesystem::path& dir, const std::string& date,
                   const std::optional<std::string>& remote = std::nullopt);

}  // namespace zavlin::test_support
