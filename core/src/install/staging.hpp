#pragma once
// The hidden folders inside `runtimes` in which an install downloads, unpacks and completes a
// version before moving it into place, and into which a version is moved before it is deleted.
//
// Their names are "." + kind + "-" + version + "-" + six random letters or digits, e.g.
// ".node-22.11.0-Xa81Qz": the leading dot keeps them out of the inventory, so a folder left
// behind by a killed process is never listed as a version. Each is locked (flock) by the
// process that uses it for as long as it does; one whose lock is free was left by a process
// that died, or by one that was ending before it had deleted it (a tree of thousands of entries
// would hold up its end), and the next install or uninstall, or the desktop app's next start,
// deletes it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "error/core_error.hpp"
#include "model/runtime_kind.hpp"
#include "util/file_descriptor.hpp"

namespace zavlin {

// Owns a staging folder and its lock: removes the folder, with everything in it, when it goes
// away as remove() does (errors are then ignored: a later install clears what is left).
class StagingFolder {
public:
    // A new, empty staging folder in `runtimes` for `version` of `kind`; CoreError::Io naming
    // `runtimes` when it cannot be made.
    static Result<StagingFolder> create(const std::filesystem::path& runtimes, RuntimeKind kind,
                                        std::string_view version);
    // Takes the existing folder `folder` out of sight in one rename, to a new staging folder in
    // `runtimes` (on the same file system). Nothing when there is no folder there (a file or link
    // of that name is deleted). CoreError::Io naming `folder` when it cannot be moved.
    static Result<std::optional<StagingFolder>> take(const std::filesystem::path& runtimes,
                                                     RuntimeKind kind, std::string_view version,
                                                     const std::filesystem::path& folder);

    ~StagingFolder();
    StagingFolder(StagingFolder&& other) noexcept;
    StagingFolder& operator=(StagingFolder&& other) noexcept;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The folder that becomes the version folder: path()/"root".
    std::filesystem::path root() const { return m_path / "root"; }
    // Deletes the folder now: CoreError::Io naming it when that fails (what is left stays hidden
    // until a later install clears it). Once the program is ending (ending_requested), the
    // deletion stops before its next entry and what is left, hidden and unlocked, goes to the
    // next sweep (remove_abandoned_staging); an empty folder goes.
    Result<void> remove();

private:
    StagingFolder(std::filesystem::path path, FileDescriptor lock)
        : m_path(std::move(path)), m_lock(std::move(lock)) {}

    std::filesystem::path m_path;  // empty once moved from or removed
    FileDescriptor m_lock;         // the folder, opened and locked
};

// Deletes `folder` so that readers see it whole or not at all: it is moved out of sight first
// (StagingFolder::take), then deleted (or left to the sweep, as StagingFolder::remove says, once
// the program is ending). A folder that is not there counts as removed.
// CoreError::Io naming `folder` when it cannot be moved, or the staging folder when it cannot be
// deleted.
Result<void> remove_out_of_sight(const std::filesystem::path& runtimes, RuntimeKind kind,
                                 std::string_view version, const std::filesystem::path& folder);

// Deletes the staging folders in `runtimes` whose lock is free: left by an install or removal
// that was killed or ending. Folders still in use are left alone. Failures are ignored, and the
// sweep stops once the program is ending: what is left stays hidden and the next call goes on.
void remove_abandoned_staging(const std::filesystem::path& runtimes);

// "." + kind name + "-" + version + "-" + `suffix`.
std::string staging_folder_name(RuntimeKind kind, std::string_view version,
                                std::string_view suffix);
// Whether `name` has the form staging_folder_name gives, with a six-letter suffix.
bool is_staging_folder_name(std::string_view name);

}  // namespace zavlin
