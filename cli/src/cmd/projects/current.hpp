#pragma once
// `zv current`: what every runtime kind resolves to in a folder, and which file decided it.

#include <filesystem>
#include <optional>

#include "ui/cli_error.hpp"

namespace zavlin {

// The arguments of `current`.
struct Current {
    std::optional<std::filesystem::path> dir;
    bool all = false;
    bool json = false;
    bool operator==(const Current&) const = default;
};

// Prints the table (or with `json` one document) on standard output, version-file warnings and
// the problems of declared runtimes that cannot run on standard error. Status 1 when such a
// problem was reported in the table form; always 0 with `json`.
CommandResult run_current(const Current& args);

}  // namespace zavlin
