#pragma once
// `zv pin` and `zv unpin`: a project's `.zavlinrc`.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ui/cli_error.hpp"

namespace zavlin {

// The arguments of `pin`.
struct Pin {
    std::vector<std::string> specs;
    std::optional<std::filesystem::path> dir;
    bool operator==(const Pin&) const = default;
};

// The arguments of `unpin`.
struct Unpin {
    std::vector<std::string> runtimes;
    std::optional<std::filesystem::path> dir;
    bool operator==(const Unpin&) const = default;
};

// Matches every spec against the installed versions (nothing is written unless all match), writes
// their exact versions into `.zavlinrc`, registers the folder as pinned, rehashes, and prints the
// file back.
CommandResult run_pin(const Pin& args);

// Drops the named runtimes' lines (every runtime line when none is named), deleting a file left
// blank; rehashes when the file existed, and says what node resolves to now.
CommandResult run_unpin(const Unpin& args);

}  // namespace zavlin
