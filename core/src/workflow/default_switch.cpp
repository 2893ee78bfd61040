#include "workflow/default_switch.hpp"

#include "error/try.hpp"
#include "model/registry.hpp"

namespace zavlin {

Result<RehashSummary> switch_default(CoreContext& context, RuntimeKind kind,
                                     const Version& version) {
    // The rehash's lock before config.json's, as every command that takes both.
    const auto lock = lock_registry(context.home);
    if (!lock) return lock.error();
    ZV_TRY(store_default(context, kind, version));
    return rebuild_shim_db(context);
}

}  // namespace zavlin
