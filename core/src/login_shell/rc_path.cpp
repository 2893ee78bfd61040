/*
 * Maps a shell to its rc file below the user's home. Only bash looks at the file system, to choose
 * between .bash_profile and .bashrc.
 */
#include "login_shell/rc_path.hpp"

#include <sys/stat.h>

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// stat follows links, so a link to an existing file counts and a dangling link does not.
bool exists_following_links(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

fs::path rc_file_path(Shell shell, const fs::path& user_home) {
    switch (shell) {
        case Shell::zsh:
            return user_home / ".zshrc";
        case Shell::fish:
            return user_home / ".config" / "fish" / "config.fish";
        case Shell::bash: {
            fs::path profile = user_home / ".bash_profile";
            fs::path bashrc = user_home / ".bashrc";
            // .bashrc is chosen only when .bash_profile is missing and .bashrc exists. Otherwise
            // it is .bash_profile, even when neither exists.
            if (!exists_following_links(profile) && exists_following_links(bashrc)) return bashrc;
            return profile;
        }
    }
    // This is reached only by a value outside the enumeration.
    return user_home / ".zshrc";
}

}  // namespace zavlin
