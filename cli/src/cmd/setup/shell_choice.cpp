/*
 * Picks the shell that setup configures, from an explicit option or from $SHELL, and pairs it with
 * its rc block for the home's shims folder. It also reads the user's home from $HOME.
 */
#include "cmd/setup/shell_choice.hpp"

#include <fmt/format.h>

#include <cstdlib>

#include "model/home.hpp"
#include "login_shell/rc_block.hpp"
#include "util/text.hpp"

namespace zavlin {

Expected<ShellChoice, CliError> detect_shell(const std::optional<std::string>& option,
                                             const std::filesystem::path& home) {
    std::optional<Shell> shell;
    if (option) {
        const std::string wanted = ascii_lower(*option);
        // The lower-cased option must equal a shell name exactly. So "ZSH" finds zsh, while "tcsh"
        // or "zsh " leaves `shell` empty and the error quotes the lower-cased word.
        for (const Shell candidate : k_all_shells) {
            if (shell_name(candidate) == wanted) shell = candidate;
        }
        if (!shell) {
            return CliError(
                fmt::format("unsupported shell `{}` (expected zsh, bash or fish)", wanted));
        }
    } else {
        shell = shell_from_env();
        if (!shell) {
            return CliError(
                "could not tell which shell you use from $SHELL.\n"
                "  Pass one explicitly: zavlin setup --shell zsh");
        }
    }
    return ShellChoice{*shell, render_rc_block(*shell, shims_dir(home))};
}

Expected<std::filesystem::path, CliError> home_dir() {
    const char* home = std::getenv("HOME");
    // An empty $HOME is treated the same as an unset one.
    if (home == nullptr || *home == '\0') return CliError("$HOME is not set");
    return std::filesystem::path(home);
}

}  // namespace zavlin
