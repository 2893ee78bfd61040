#pragma once
// `zv pin` and `zv unpin`: a project's `.zavlinrc`.

#include "args/cli_args.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

// Matches every spec against the installed versions (nothing is written unless all match), writes
// their exact versions into `.zavlinrc`, registers the folder as pinned, rehashes, and prints the
// file back.
CommandResult run_pin(const Pin& args);

// Drops the named runtimes' lines (every runtime line when none is named), deleting a file left
// blank; rehashes when the file existed, and says what node resolves to now.
CommandResult run_unpin(const Unpin& args);

}  // namespace zavlin
