#pragma once
// The project registry, home/projects.json: every known project with its runtimes and git
// details, the last scan, and the folders the user chose to ignore.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/core_error.hpp"
#include "model/dir_resolution.hpp"
#include "model/git_info.hpp"
#include "model/locked_update.hpp"
#include "model/runtime_kind.hpp"
#include "model/semver.hpp"
#include "model/version_file.hpp"

namespace zavlin {

struct ProjectRuntime {
    RuntimeKind kind = RuntimeKind::node;
    std::optional<std::string> declared;
    std::optional<std::filesystem::path> source;
    std::optional<SourceKind> source_kind;
    std::optional<Version> resolved;
    bool operator==(const ProjectRuntime&) const = default;
};

struct ProjectRecord {
    std::filesystem::path path;
    std::string name;
    std::optional<std::filesystem::path> workspace_root;
    std::vector<std::filesystem::path> workspace_members;
    std::optional<GitInfo> git;
    std::vector<ProjectRuntime> runtimes;
    std::uint64_t node_modules_bytes = 0;
    std::optional<std::string> last_modified;  // YYYY-MM-DD
    bool pinned = false;
    bool operator==(const ProjectRecord&) const = default;
};

struct ProjectRegistry {
    std::vector<ProjectRecord> projects;  // sorted by path
    std::optional<std::string> scanned_at;
    std::vector<std::filesystem::path> scan_roots;
    std::vector<std::filesystem::path> ignored;
    bool operator==(const ProjectRegistry&) const = default;
};

// The runtime entry a resolution gives: an undeclared kind keeps only its kind.
ProjectRuntime project_runtime_from(const KindResolution& resolution);

// The registry of `home`; the empty registry when projects.json does not exist. CoreError::Io
// when it cannot be read (or is not UTF-8), CoreError::Json when it does not decode.
Result<ProjectRegistry> load_registry(const std::filesystem::path& home);

// Writes projects.json whole through the atomic writer.
Result<void> save_registry(const std::filesystem::path& home, const ProjectRegistry& registry);

// The one way to change projects.json: under its lock, loads the registry afresh, applies `edit`
// and saves it when the edit asks to (see locked_update). Returns the registry as it stands
// afterwards. Readers that only load it never wait.
Result<ProjectRegistry> update_registry(const std::filesystem::path& home,
                                        const FileEdit<ProjectRegistry>& edit,
                                        LockWait wait = LockWait::wait);

// Holds projects.json.lock, waiting for it as writers do, for a command whose changes must all be
// made or none: taken before its first write, it is held until the last, and the steps of this
// thread take it again without waiting. The same lock keeps two edits of one project's
// `.zavlinrc` apart. CoreError::Io naming the lock file when it cannot be taken.
Result<FileLock> lock_registry(const std::filesystem::path& home);

// The records as a pretty JSON array in the projects.json form (two-space indents, no final
// newline); CoreError::Json with `what` for a path that is not valid UTF-8.
Result<std::string> encode_project_records(const std::vector<ProjectRecord>& records,
                                           std::string_view what);

// Replaces the record with the same path (keeping `pinned` when it was set) or appends it, then
// sorts the list by path.
void upsert_project(std::vector<ProjectRecord>& projects, ProjectRecord record);

// Sorts the records by path (component by component), stably; a sorted list with one record out
// of place costs one pass.
void sort_projects_by_path(std::vector<ProjectRecord>& projects);

// Removes every ignored entry equal to `path`; true when one was removed.
bool unignore_path(ProjectRegistry& registry, const std::filesystem::path& path);

// Ignores `path` (absolute, links resolved by the caller): nothing changes when an entry already
// covers it (it lies at or below the entry); otherwise the entries at or below it are replaced by
// it, the list is kept in path order, and the registered projects at or below it are removed.
// Returns how many projects were removed.
std::size_t add_ignore_rule(ProjectRegistry& registry, const std::filesystem::path& path);

// True when `path` lies at or below an ignored entry.
bool is_ignored(const ProjectRegistry& registry, const std::filesystem::path& path);

// The first record whose path is the same path as `folder` (component by component); null when
// none is.
const ProjectRecord* find_project_by_path(std::span<const ProjectRecord> projects,
                                          const std::filesystem::path& folder);

// Whether the registered folder is gone: nothing is at its path (ENOENT), a folder on the way is
// none (ENOTDIR), or what is there is no folder. A folder that cannot be looked at (no
// permission, a path too long, no memory) is not gone: its record stays.
bool project_folder_gone(const std::filesystem::path& folder);
// Whether failing to open or look at a registered folder with `error` means it is gone.
bool folder_gone_error(int error);

// Whether `folder` can have a record: projects.json holds paths as text, so a path that is not
// valid UTF-8 cannot be written there (mended with U+FFFD, it would name another folder).
bool is_registrable(const std::filesystem::path& folder);

// A record holding only `folder` and its name: the last component as text, or the whole path as
// text when there is none (invalid UTF-8 shown as U+FFFD). Not pinned, nothing else set.
ProjectRecord new_project_record(const std::filesystem::path& folder);

}  // namespace zavlin
