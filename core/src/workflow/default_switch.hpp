#pragma once
// Making an installed version the global default of its family: the one way `zv use`, the
// desktop's set_default and the tray switch change a default.

#include "error/core_error.hpp"
#include "model/runtime_kind.hpp"
#include "model/semver.hpp"
#include "workflow/core_context.hpp"
#include "workflow/rehash.hpp"

namespace zavlin {

// Stores `version` as the default of `kind` (store_default), then rebuilds shim.db, holding the
// registry's lock from before the first write to after the last: a command stopped while it
// waits for another zavlin process has changed nothing. A failed save skips the rehash; a failed
// rehash leaves the default stored.
Result<RehashSummary> switch_default(CoreContext& context, RuntimeKind kind,
                                     const Version& version);

}  // namespace zavlin
