/*
 * Context-taking wrappers over the release-source and release-index-cache functions. They pick out
 * the endpoints, platform, home and agent a command's context carries, and supply the system clock
 * when none is given.
 */
#include "workflow/release_list.hpp"

#include "install/sources/release_index_cache.hpp"

namespace zavlin {

std::unique_ptr<ReleaseSource> release_source(const CoreContext& context, RuntimeKind kind) {
    return release_source(kind, context.endpoints, context.platform);
}

Result<std::vector<RemoteRelease>> cached_release_list(const CoreContext& context,
                                                       RuntimeKind kind) {
    return cached_release_list(context, kind, system_now);
}

Result<std::vector<RemoteRelease>> cached_release_list(const CoreContext& context, RuntimeKind kind,
                                                       const Clock& clock) {
    // The source made here is a temporary that lives until the end of the full expression. The
    // reference to it stays valid for the whole call.
    return cached_release_list(context.home, *release_source(context, kind), context.agent, clock);
}

}  // namespace zavlin
