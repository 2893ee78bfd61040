#pragma once
// Which configuration file each shell reads at start-up.

#include <filesystem>

#include "login_shell/shell.hpp"

namespace zavlin {

// The rc file of `shell` below the user's home folder `user_home`: .zshrc; .bash_profile, or
// .bashrc when only that one exists; .config/fish/config.fish. Existence follows symbolic links.
std::filesystem::path rc_file_path(Shell shell, const std::filesystem::path& user_home);

}  // namespace zavlin
