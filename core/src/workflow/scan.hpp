#pragma once
// The project scan: finds the projects below root folders, records them in projects.json in
// place of the registered ones, and rebuilds shim.db.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "error/core_error.hpp"
#include "model/registry.hpp"
#include "workflow/core_context.hpp"
#include "workflow/project_walk.hpp"

namespace zavlin {

struct ScanOptions {
    std::optional<unsigned> max_depth;            // each root is level 0; none = unlimited
    std::vector<std::filesystem::path> excludes;  // left out with everything below them
    bool follow_links = false;                    // enter symbolic links to folders
    bool ignore_files = false;                    // honour git's ignore rules
    bool sizes = false;                           // measure each project's node_modules
    bool hidden = false;                          // also walk names beginning with "."
};

struct ScanOutcome {
    std::vector<ProjectRecord> projects;         // the records this scan registered, by path
    std::vector<std::filesystem::path> skipped;  // projects left out: not valid UTF-8
    std::vector<UnreadFolder> unread;            // folders that could not be read, by path
    std::uint64_t visited = 0;                   // folders the walk reached
    std::chrono::nanoseconds elapsed{0};         // from the start to the end of the inspection
};

// What runs between a scan's inspection and its update of the registry: the seam through which a
// test makes the edits another command could make while a scan walks.
using ScanInterlude = std::function<void()>;

// Scans `roots` (at least one) and replaces the registered projects with the ones found, keeping
// earlier pins and the edits other commands made meanwhile (see merge_scan_results); then saves
// projects.json (with `roots` as the scan roots) and rebuilds shim.db. Projects whose path is not
// valid UTF-8 are left out and listed in `skipped`. A folder that could not be read is listed in
// `unread`: nothing at or below it is registered anew, and the projects registered there are
// kept as they were. The records returned are those registered.
// CoreError::ScanFailed "{} is not a directory" when the first root is not a folder. Nothing is
// written when the inventory or the registry cannot be read, or when a walk or inspection worker
// fails; a failed rehash comes after projects.json was saved.
Result<ScanOutcome> scan_projects(const CoreContext& context,
                                  const std::vector<std::filesystem::path>& roots,
                                  const ScanOptions& options);
// The same, running `before_write` once the projects are inspected, before the registry's lock
// is taken.
Result<ScanOutcome> scan_projects(const CoreContext& context,
                                  const std::vector<std::filesystem::path>& roots,
                                  const ScanOptions& options, const ScanInterlude& before_write);

// The warning about a project left out because its path is not valid UTF-8: the path with every
// byte that is not UTF-8 shown as "\xNN".
std::string skipped_project_warning(const std::filesystem::path& project);

// The warning about a folder the scan could not read: "could not read {}: {}; the projects
// registered below it were kept", the folder escaped as in skipped_project_warning, and why.
std::string unread_folder_warning(const UnreadFolder& folder);

}  // namespace zavlin
