#pragma once
// The shells whose configuration setup knows how to edit, and telling which one the user runs.

#include <array>
#include <optional>
#include <string_view>

namespace zavlin {

enum class Shell { zsh, bash, fish };

// Every shell, in the order zsh, bash, fish.
inline constexpr std::array<Shell, 3> k_all_shells = {Shell::zsh, Shell::bash, Shell::fish};

// "zsh", "bash" or "fish".
std::string_view shell_name(Shell shell);

// The shell named by the last path component of $SHELL, compared exactly: "zsh"; "bash" or "sh"
// (bash); "fish". None when $SHELL is unset, has no last component or names another shell.
std::optional<Shell> shell_from_env();

}  // namespace zavlin
