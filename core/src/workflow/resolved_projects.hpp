#pragma once
// The registered projects as they resolve now.

#include <vector>

#include "error/core_error.hpp"
#include "model/registry.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

// The registered projects with all five runtimes freshly resolved; nothing is written. Fails when
// the registry or the inventory cannot be read, or a version file could not be (resolve_dir_runtimes).
Result<std::vector<ProjectRecord>> load_resolved_projects(const CoreContext& context);

}  // namespace zavlin
