#pragma once
// Which shell setup configures, and the user's home folder that holds its rc file.

#include <filesystem>
#include <optional>
#include <string>

#include "login_shell/shell.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

struct ShellChoice {
    Shell shell;
    std::string block;  // the rc block for that shell and the home's shims folder
};

// The shell named by `option` (ASCII letters lower-cased, then exactly "zsh", "bash" or "fish"),
// or by $SHELL without one, with its block for <home>/bin. Errors: "unsupported shell `{}`
// (expected zsh, bash or fish)", or, when $SHELL names no known shell, the hint to pass --shell.
Expected<ShellChoice, CliError> detect_shell(const std::optional<std::string>& option,
                                             const std::filesystem::path& home);

// $HOME; the error "$HOME is not set" when it is unset or empty.
Expected<std::filesystem::path, CliError> home_dir();

}  // namespace zavlin
