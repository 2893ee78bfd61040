#pragma once
// The rehash: rewrites shim.db from the installed versions, the global defaults and the
// registered projects, drops projects whose folder is gone, and clears shim.stale.

#include <cstdint>
#include <ctime>
#include <filesystem>

#include "model/dir_resolution.hpp"
#include "model/installed.hpp"
#include "model/registry.hpp"
#include "shimdb/encode.hpp"
#include "util/ancestors.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

struct RehashSummary {
    std::filesystem::path path;    // shim.db
    std::uint64_t entries = 0;     // the global-defaults entry included
    std::uint64_t tool_paths = 0;  // tool pairs of registered projects only
    std::uint64_t bytes = 0;       // size of the written file, 0 when it cannot be read back
    std::uint64_t dropped = 0;     // registered projects removed because their folder is gone
};

// (kind, version) -> the kind's commands that exist in the version's folder of executables, in
// the kind's command order. Looked up once per rehash, not once per project.
using InstalledExecutables = std::map<std::pair<RuntimeKind, Version>, std::vector<ShimTool>>;

// The executables of every installed version.
InstalledExecutables installed_executables(const std::vector<InstalledRuntime>& installed);

// Whether a rebuild that finds nothing changed replaces shim.db all the same.
enum class ShimDbWrite : std::uint8_t {
    always,        // a rebuild someone asked for: the file is written anew
    when_changed,  // the launcher's slow path: a file that would hold the same entries, stamps and
                   // CLI path is left as it is, its older generation included
};

// Rebuilds shim.db, taking projects.json.lock as `wait` says (the launcher's slow path gives up
// when another process holds it). On failure the old cache and shim.stale stay as they were.
Result<RehashSummary> rebuild_shim_db(const CoreContext& context, LockWait wait = LockWait::wait,
                                      ShimDbWrite write = ShimDbWrite::always);

// The homes a cache built for `home` and the user's home folder `user_home` answers for: each as
// written and its real path, the zavlin home's looked up here.
ShimDbHomes shim_db_homes(const std::filesystem::path& home, const WalkStop& user_home);

// What an entry watches besides its own folder: the folders resolution walked on the way to a
// declaration, and the file of the global defaults.
struct EntryWatch {
    WalkStop stop;                      // where the walk ends (the user's home folder)
    std::filesystem::path config_file;  // config.json
};

// The cache entry of a resolved folder, then the executables of each resolved kind that exist.
// It watches the six version files of the folder and of every folder above it up to the farthest
// one a resolved kind was declared in, so that a version file appearing anywhere on that way is
// noticed; up to the end of the walk and config.json as well when a kind took its global default.
// `files` is the cache the resolution read through: a version file it read is stamped with what
// that read saw instead of being looked at again, and one the user may not read is stamped as
// unread (k_shim_db_unread_size), so that the launcher never trusts the entry while it stays so.
// Fails with the error of a watched file whose read failed otherwise: the entry could not be
// vouched for.
Result<ShimEntry> build_shim_entry(const DirResolution& resolution,
                                   const InstalledExecutables& executables,
                                   const EntryWatch& watch, VersionFileCache& files);

// The file's modification time and size (following links); both 0 when it cannot be read.
ShimStamp stamp_file(const std::filesystem::path& path);

// Nanoseconds since 1970, saturating; 0 before 1970 or for an invalid time.
std::uint64_t mtime_nanos(std::int64_t seconds, std::int64_t nanoseconds);

// Removes the records whose folder is gone (project_folder_gone); returns how many.
std::uint64_t prune_missing_projects(ProjectRegistry& registry);

}  // namespace zavlin
