#pragma once
// The pin and unpin edits of a project folder's `.zavlinrc`, and the commands made of them: the
// edit, the pinned project's record and the rehash.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "error/core_error.hpp"
#include "model/runtime_kind.hpp"
#include "model/semver.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

// One runtime to pin at an exact installed version.
struct PinRequest {
    RuntimeKind kind;
    Version version;
};

// What a pin did.
struct PinOutcome {
    std::vector<std::string> lines;  // the file as written
    bool registered = false;         // false: the folder cannot be registered (is_registrable)
};

// What an unpin did.
struct UnpinOutcome {
    std::vector<RuntimeKind> removed;  // one per dropped line, in file order
    bool file_existed = false;         // false: nothing was read, written or deleted
    bool file_remains = false;         // the file was rewritten rather than deleted
};

// How an edit takes a `.zavlinrc` that it cannot read as text.
enum class PinFileRead : std::uint8_t {
    // pin: a file that cannot be read counts as empty; unpin: a read failure is an error, and
    // bytes that are not UTF-8 are edited as they are.
    lenient,
    // Any failure but absence is CoreError::Io naming the file, content that is not UTF-8
    // included, and nothing is written.
    strict,
};

// `folder/.zavlinrc` path.
std::filesystem::path pin_file_path(const std::filesystem::path& folder);

// Drops the runtime lines of the pinned kinds and appends one line per pin, in order; returns
// the lines written. Read leniently, a file that cannot be read counts as empty, but one over the
// size of a version file fails as CoreError::Io and stays as it is; read strictly, every read
// failure is returned. Write failures as CoreError::Io naming the file.
Result<std::vector<std::string>> pin_runtimes(const std::filesystem::path& folder,
                                              std::span<const PinRequest> pins, PinFileRead read);

// Drops the runtime lines of `kinds` (of every kind when empty); deletes the file when only blank
// lines remain. A missing file changes nothing. Read, write and delete failures as CoreError::Io.
Result<UnpinOutcome> unpin_runtimes(const std::filesystem::path& folder,
                                    std::span<const RuntimeKind> kinds, PinFileRead read);

// The whole of a pin: pin_runtimes, the record of `folder` marked pinned in projects.json (a new
// record made from the folder when it is not registered) and the rehash, all under the
// registry's lock, taken first: a command stopped while it waits for another zavlin process has
// changed nothing, and two edits of one `.zavlinrc` never mix. A folder whose path is not valid
// UTF-8 is pinned but not registered, and projects.json is left as it is. Returns the lines
// written and whether the folder is registered; the first failure otherwise, what was written
// before it staying written.
Result<PinOutcome> pin_project(const CoreContext& context, const std::filesystem::path& folder,
                               std::span<const PinRequest> pins, PinFileRead read);

// The whole of an unpin: unpin_runtimes and, when there was a file to edit, the rehash, under the
// registry's lock taken first, as pin_project.
Result<UnpinOutcome> unpin_project(const CoreContext& context, const std::filesystem::path& folder,
                                   std::span<const RuntimeKind> kinds, PinFileRead read);

}  // namespace zavlin
