#pragma once
// The project a working folder belongs to, and its first registration.

#include <filesystem>
#include <optional>

#include "error/core_error.hpp"
#include "util/ancestors.hpp"

namespace zavlin {

// The nearest of `dir` and its ancestors holding any of the six version files (links followed).
// The walk gives up at `user_home` when that folder holds none, else goes on to the root.
std::optional<std::filesystem::path> nearest_project_folder(const std::filesystem::path& dir,
                                                            const WalkStop& user_home);

// Adds `folder` to home/projects.json as a new unpinned record unless it is registered already or
// cannot be registered (is_registrable), when the registry's lock is free: it never waits for
// another process. Fails only when the registry cannot be loaded; a busy lock or a failed save is
// ignored.
Result<void> register_project_folder(const std::filesystem::path& home,
                                     const std::filesystem::path& folder);

// Says on standard error that `folder` was left out of the registry because its path is not
// valid UTF-8.
void warn_not_registered(const std::filesystem::path& folder);

}  // namespace zavlin
