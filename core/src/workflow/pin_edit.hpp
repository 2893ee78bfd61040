#pragma once
// The pin and unpin edits of a project folder's `.zavlinrc`. The registry and the rehash are left
// to the caller.

#include <filesystem>
#include <span>
#include <vector>

#include "error/core_error.hpp"
#include "model/runtime_kind.hpp"
#include "model/semver.hpp"

namespace zavlin {

// One runtime to pin at an exact installed version.
struct PinRequest {
    RuntimeKind kind;
    Version version;
};

// What an unpin did.
struct UnpinOutcome {
    std::vector<RuntimeKind> removed;  // one per dropped line, in file order
    bool file_existed = false;         // false: nothing was read, written or deleted
    bool file_remains = false;         // the file was rewritten rather than deleted
};

// `folder/.zavlinrc` path.
std::filesystem::path pin_file_path(const std::filesystem::path& folder);

// Drops the runtime lines of the pinned kinds and appends one line per pin, in order. A file that
// cannot be read counts as empty, but one over the size of a version file fails as CoreError::Io
// and stays as it is. Write failures as CoreError::Io naming the file.
Result<void> pin_runtimes(const std::filesystem::path& folder, std::span<const PinRequest> pins);

// Drops the runtime lines of `kinds` (of every kind when empty); deletes the file when only blank
// lines remain. A missing file changes nothing. Read, write and delete failures as CoreError::Io.
Result<UnpinOutcome> unpin_runtimes(const std::filesystem::path& folder,
                                    std::span<const RuntimeKind> kinds);

}  // namespace zavlin
