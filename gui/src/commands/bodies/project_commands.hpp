#pragma once
// The commands that maintain the project registry (projects.json): scan, the ignore list,
// project_git, and rehash, which rebuilds shim.db from it.

#include "commands/frame/command_call.hpp"

namespace zavlin::gui {

// Arguments `root` (a folder; "~" and "~/..." stand for $HOME) and `sizes`: finds the projects
// below the root in place of the registered ones; answers the ScanSummary.
CommandOutcome scan_body(const CommandCall& call);
// Argument `path`: ignores the folder and removes the projects at or below it; answers how many.
CommandOutcome ignore_project_body(const CommandCall& call);
// Argument `path`: stops ignoring the folder; answers whether an entry was removed.
CommandOutcome unignore_project_body(const CommandCall& call);
// Answers the ignored folders, in the stored order.
CommandOutcome ignored_projects_body(const CommandCall& call);
// Argument `path`: re-reads the git details of the registered project there and stores them when
// they changed; answers its ProjectGitView, or null.
CommandOutcome project_git_body(const CommandCall& call);
// Rebuilds shim.db; answers the number of entries written.
CommandOutcome rehash_body(const CommandCall& call);

}  // namespace zavlin::gui
