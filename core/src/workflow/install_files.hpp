#pragma once
// The file helpers that setup uses to put the launcher and the command-line tool into the home
// folder.

#include <filesystem>
#include <optional>
#include <string_view>

#include "error/core_error.hpp"

namespace zavlin {

// The program `file_name` to install: the file named by the environment variable `env_var` when
// it is set, not empty and a regular file; else, in the folder of `own_path`'s real path (the path
// as given when it cannot be resolved), `file_name` or `../Resources/bin/<file_name>`, the first
// that is a regular file, as joined. None when nothing is found.
std::optional<std::filesystem::path> locate_install_binary(const std::filesystem::path& own_path,
                                                           std::string_view file_name,
                                                           const char* env_var);

// True when both paths resolve to real paths and those are the same, component by component;
// false when either cannot be resolved.
bool same_real_path(const std::filesystem::path& a, const std::filesystem::path& b);

// Copies the regular file `src` (or the file a link there names) to `dst` with its permission
// bits, creating dst's folders first and removing an old dst (errors of that ignored).
// CoreError::Io naming the parent folder, or naming dst when the copy fails.
Result<void> copy_file_creating_parents(const std::filesystem::path& src,
                                        const std::filesystem::path& dst);

// Sets the permission bits of `path` (links followed) to exactly 0755. CoreError::Io naming the
// path when it is missing or cannot be changed.
Result<void> make_executable(const std::filesystem::path& path);

}  // namespace zavlin
