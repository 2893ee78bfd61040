#pragma once
// Turning the projects a scan found into registry records: name, runtimes, git details, last
// modification date and, on request, the size of node_modules.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "error/core_error.hpp"
#include "model/dir_resolution.hpp"
#include "model/registry.hpp"
#include "workflow/project_walk.hpp"

namespace zavlin {

// The `name` string of the package.json text, else the folder's last component as text (the whole
// path when it has none).
std::string project_name(const std::filesystem::path& folder,
                         const std::optional<std::string>& package_json);

// The latest modification time (links not followed) of the folder's entries outside the skip
// list, as a UTC date YYYY-MM-DD; none when the folder cannot be listed or no entry has a time.
std::optional<std::string> last_modified_date(const std::filesystem::path& folder);

// The record of one found project, its version files read through `version_files`, which other
// inspections may share. Files that are missing or that the user may not read only leave values
// absent; a version file it resolves through that could not be read otherwise (no descriptor
// left, an I/O error) leaves the project unread: its folder, and why. Exceptions (running out of
// memory) pass through.
Expected<ProjectRecord, UnreadFolder> inspect_project(const FoundProject& project,
                                                      const DirResolver& resolver,
                                                      VersionFileCache& version_files, bool sizes);

// The records of the projects inspected, in input order, and the project folders left unread, in
// input order too.
struct ProjectInspection {
    std::vector<ProjectRecord> records;
    std::vector<UnreadFolder> unread;
};

// Every found project inspected in parallel. Fails with CoreError::ScanFailed when an inspection
// fails, and with interrupted_error() when the program asks its work to end; no partial list is
// returned.
Result<ProjectInspection> inspect_projects_parallel(const std::vector<FoundProject>& found,
                                                    const DirResolver& resolver, bool sizes);

// How one found project becomes its record, or is left unread.
using ProjectInspector =
    std::function<Expected<ProjectRecord, UnreadFolder>(const FoundProject&)>;

// `inspect` run on the thread pool for every found project, results in input order; an exception
// of any task fails the whole call with CoreError::ScanFailed; once interrupt_requested() the
// projects not begun are left and the call fails with interrupted_error().
Result<ProjectInspection> inspect_in_parallel(const std::vector<FoundProject>& found,
                                              const ProjectInspector& inspect);

}  // namespace zavlin
