#include "login_shell/shell.hpp"

#include <cstdlib>
#include <filesystem>

#include "util/path_compare.hpp"
#include "util/path_text.hpp"

namespace zavlin {

std::string_view shell_name(Shell shell) {
    switch (shell) {
        case Shell::zsh:
            return "zsh";
        case Shell::bash:
            return "bash";
        case Shell::fish:
            return "fish";
    }
    return "zsh";
}

std::optional<Shell> shell_from_env() {
    const char* value = std::getenv("SHELL");
    if (value == nullptr) return std::nullopt;

    // The last component that names something: "/bin/zsh/" still means zsh, while "/" and a
    // trailing ".." name no file at all.
    const std::filesystem::path path(value);
    const auto components = path_components(path);
    if (components.empty() || components.back() == "..") return std::nullopt;
    const std::string name = path_to_text(std::filesystem::path(components.back()));

    if (name == "zsh") return Shell::zsh;
    if (name == "bash" || name == "sh") return Shell::bash;
    if (name == "fish") return Shell::fish;
    return std::nullopt;
}

}  // namespace zavlin
