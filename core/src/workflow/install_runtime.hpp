#pragma once
// The core's one install pipeline: pick the release, download it with progress, verify it,
// unpack it into a hidden staging folder, complete its layout, write its metadata and move it
// into place under runtimes/<kind>/<version> with a single rename.

#include "error/core_error.hpp"
#include "install/install_progress.hpp"
#include "model/installed.hpp"
#include "model/version_spec.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

// Installs the release `spec` picks and returns the new version as the inventory reads it.
// The first install of a kind also becomes the kind's default: it is set in context.config and
// config.json is saved (a failed save is returned although the version stays installed).
// Nothing unverified is ever unpacked, and whatever happens the staging folder is removed, so a
// failure leaves no trace under runtimes; staging folders that killed installs or removals left
// are cleared first. Errors: those of the release source and the cache,
// CoreError::AlreadyInstalled before any download when the version has metadata, HTTP errors,
// CoreError::PlainIo for a broken download, the checksum and unpack errors, the layout error,
// CoreError::Io naming the path that failed, CoreError::NotInstalled when the moved folder
// cannot be read back. The caller rehashes afterwards.
Result<InstalledRuntime> install_runtime(CoreContext& context, const RuntimeSpec& spec,
                                         InstallProgress& progress);

}  // namespace zavlin
