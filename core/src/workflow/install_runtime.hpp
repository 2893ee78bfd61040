#pragma once
// The core's one install pipeline: pick the release, download it with progress, verify it,
// unpack it into a hidden staging folder, complete its layout, write its metadata and move it
// into place under runtimes/<kind>/<version> with a single rename. A front end that names the
// release before downloading it picks it with choose_release and hands it to install_release.

#include <functional>
#include <memory>

#include "error/core_error.hpp"
#include "install/install_progress.hpp"
#include "install/sources/asset_plan.hpp"
#include "install/sources/release_source.hpp"
#include "model/installed.hpp"
#include "model/version_spec.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

// The release an install of `spec` fetches, with the source that chose it (and completes its
// layout after unpacking).
struct ChosenRelease {
    std::unique_ptr<ReleaseSource> source;
    ResolvedRelease resolved;
};

// Picks the release `spec` asks for from the family's releases, read through the hour-long
// release-index cache. Errors: those of the cache and the feed, and those of the source's
// resolve (CoreError::NoMatchingRelease, UnsupportedPlatform, ChecksumMissing, Config).
Result<ChosenRelease> choose_release(const CoreContext& context, const RuntimeSpec& spec);

// What runs just before an install moves its version into place: the seam through which a test
// makes another install of the same version finish first.
using InstallInterlude = std::function<void()>;

// Installs `chosen` and returns the new version as the inventory reads it. The first install of a
// kind also becomes the kind's default: it is set in context.config and config.json is saved (a
// failed save is returned although the version stays installed). The home's folders are created
// first. Nothing unverified is ever unpacked, and whatever happens the staging folder is removed,
// so a failure leaves no trace under runtimes, except once the program is ending
// (ending_requested): then what the unpack put there is left, hidden, to the next sweep of staging
// folders (remove_abandoned_staging), which this function also runs first. Errors: CoreError::Io
// for a home folder that cannot be created, CoreError::AlreadyInstalled before any download when
// the version has metadata, HTTP errors, CoreError::PlainIo for a broken download, the checksum and
// unpack errors, the layout error, CoreError::Io naming the path that failed,
// CoreError::NotInstalled when the moved folder cannot be read back. The caller rehashes
// afterwards. When another install of the same version moved it into place meanwhile, this one
// counts as installed too: it returns that version, stores the default as any install does, and its
// own copy goes with the staging folder. `before_move` runs once the version is complete, before it
// is moved into place.
Result<InstalledRuntime> install_release(CoreContext& context, const ChosenRelease& chosen,
                                         InstallProgress& progress,
                                         const InstallInterlude& before_move = {});

// choose_release, then install_release, with the home's folders created before the release
// list is read (so a fetched list is kept in the cache); the list is read once.
Result<InstalledRuntime> install_runtime(CoreContext& context, const RuntimeSpec& spec,
                                         InstallProgress& progress);

}  // namespace zavlin
