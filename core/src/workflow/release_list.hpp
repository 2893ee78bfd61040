#pragma once
// The releases of a runtime family as a command sees them: the family's release source for the
// context's services and platform, and its listing through the hour-long release-index cache.

#include <memory>
#include <vector>

#include "error/core_error.hpp"
#include "install/sources/release_source.hpp"
#include "install/sources/remote_release.hpp"
#include "model/runtime_kind.hpp"
#include "util/time.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

// The source of `kind` for the context's endpoints and platform.
std::unique_ptr<ReleaseSource> release_source(const CoreContext& context, RuntimeKind kind);

// The releases of `kind`, newest first, through the release-index cache of the context's home and
// the context's agent (see cached_release_list in release_index_cache.hpp for the errors).
Result<std::vector<RemoteRelease>> cached_release_list(const CoreContext& context,
                                                       RuntimeKind kind);
// The same with "now" read from `clock`.
Result<std::vector<RemoteRelease>> cached_release_list(const CoreContext& context, RuntimeKind kind,
                                                       const Clock& clock);

}  // namespace zavlin
