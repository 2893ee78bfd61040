#pragma once
// The two programs the desktop setup installs into the home folder: the launcher zavlin-shim and
// the command-line tool zavlin. The app's install puts them in the folder of zavlin-gui itself.

#include <filesystem>

#include "commands/frame/command_call.hpp"

namespace zavlin::gui {

struct BundledPrograms {
    std::filesystem::path shim;
    std::filesystem::path cli;
};

// The programs for the app running from `own_path`: each named by $ZAVLIN_SHIM or $ZAVLIN_CLI
// when that is a regular file, else found in the folder of `own_path`'s real path. A tool found
// there while the app runs from <root>/versions/<v> and <root>/current is that same folder is
// taken through <root>/current, so the link setup makes survives a self-update. The texts
// "could not find the zavlin-shim binary ..." and "... zavlin command-line binary ..." when one
// is missing.
Expected<BundledPrograms, CommandError> locate_bundled_programs(
    const std::filesystem::path& own_path);

}  // namespace zavlin::gui
