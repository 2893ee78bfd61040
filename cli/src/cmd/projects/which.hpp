#pragma once
// `zv which`: the executable a managed command name runs in a folder.

#include <filesystem>
#include <optional>
#include <string>

#include "ui/cli_error.hpp"

namespace zavlin {

// The arguments of `which`.
struct Which {
    std::string executable;
    std::optional<std::filesystem::path> dir;
    bool operator==(const Which&) const = default;
};

// Prints the executable's path on standard output and its origin on standard error (status 0);
// without one, fails with the explanation and its fix.
CommandResult run_which(const Which& args);

}  // namespace zavlin
