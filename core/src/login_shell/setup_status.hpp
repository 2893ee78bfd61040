#pragma once
// How far a home folder is wired into the user's shell; computed fresh on every call.

#include <filesystem>

#include "error/core_error.hpp"
#include "login_shell/shell.hpp"

namespace zavlin {

struct SetupStatus {
    bool shims_installed = false;  // libexec/zavlin-shim and a bin entry per managed command
    bool configured = false;       // the rc file holds a block
    bool on_path = false;          // an entry of this process's PATH is the shims folder
    Shell shell = Shell::zsh;
    std::filesystem::path rc_file;
    std::filesystem::path bin_dir;
    std::filesystem::path home;
    std::filesystem::path cli_path;
    bool stale_cache = false;  // shim.stale exists
};

// The status of `home` for the shell of $SHELL (zsh when it names none) and the rc file below
// $HOME. Fails only with CoreError::NoHomeDir when HOME is unset; anything unreadable just turns
// its flag false.
Result<SetupStatus> compute_setup_status(const std::filesystem::path& home);

}  // namespace zavlin
