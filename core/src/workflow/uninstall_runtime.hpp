#pragma once
// Removing an installed version so that, whenever the process stops, the version is either
// whole or gone.

#include <filesystem>

#include "error/core_error.hpp"
#include "model/runtime_kind.hpp"
#include "model/semver.hpp"

namespace zavlin {

// Moves the version folder of `version` of `kind` out of the inventory's sight with one rename,
// then deletes it; staging folders that killed installs or removals left are cleared first. Once
// the program is ending (ending_requested), the deletion stops and the hidden folder is left to the
// next sweep of staging folders. A version folder that is not there counts as removed. The front
// ends check what they need beforehand and rehash afterwards; config.json is not touched. Errors:
// CoreError::Io naming the version folder when it cannot be moved, or the hidden folder when
// deleting it fails (it is then cleared by a later install or uninstall).
Result<void> uninstall_runtime(const std::filesystem::path& home, RuntimeKind kind,
                               const Version& version);

}  // namespace zavlin
