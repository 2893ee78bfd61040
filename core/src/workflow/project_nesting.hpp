#pragma once
// Projects inside other projects: a folder below a workspace root becomes one of its members; a
// folder below a project without workspaces is left out.

#include <vector>

#include "workflow/project_walk.hpp"

namespace zavlin {

// Sorts `found` by path (component by component), drops repeated folders (overlapping roots find
// them twice), then keeps each project that lies below no kept project. A project below a kept
// one is appended to its members when that one declares members and does not list it already,
// and dropped otherwise.
std::vector<FoundProject> resolve_nesting(std::vector<FoundProject> found);

}  // namespace zavlin
