#pragma once
// `zv ignore` and `zv unignore`: the registry's list of folders that scans leave out.

#include <filesystem>
#include <vector>

#include "ui/cli_error.hpp"

namespace zavlin {

// The arguments of `ignore`.
struct Ignore {
    std::vector<std::filesystem::path> paths;
    bool list = false;
    bool json = false;
    bool clear = false;
    bool operator==(const Ignore&) const = default;
};

// The arguments of `unignore`.
struct Unignore {
    std::vector<std::filesystem::path> paths;
    bool operator==(const Unignore&) const = default;
};

// Lists the rules (`--list`, or no path without `--clear`), clears them all (`--clear`, no rehash),
// or adds each path (made absolute, links resolved), dropping the narrower rules and the registered
// projects below it, then saves and rehashes.
CommandResult run_ignore(const Ignore& args);

// Removes each path's rule (the path made absolute, else as typed); saves without rehashing.
CommandResult run_unignore(const Unignore& args);

}  // namespace zavlin
