/*
 * Builds a registry record for each project a scan found. The record holds its declared runtimes
 * through the directory resolver, a name from package.json or the folder, git details, the latest
 * date among its top-level entries and, when asked, the size of node_modules.
 * inspect_projects_parallel gives every task one shared VersionFileCache and hands the per-project
 * work to inspect_in_parallel. That function fills one slot per project on the thread pool, so
 * results keep input order, and it turns a thrown exception or an interrupt into one failure with
 * no partial list.
 */
#include "workflow/project_inspect.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>

#include "model/installed.hpp"
#include "util/dir_handle.hpp"
#include "util/interrupt_scope.hpp"
#include "util/json_node.hpp"
#include "util/parallel_for.hpp"
#include "util/path_compare.hpp"
#include "util/path_text.hpp"
#include "util/time.hpp"
#include "workflow/git.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// A linear search of the same skip list the project walk uses, so entries with those names never
// move a project's modification date.
bool skipped(std::string_view name) {
    return std::find(k_scan_skip_names.begin(), k_scan_skip_names.end(), name) !=
           k_scan_skip_names.end();
}

// Only kinds whose resolution carries a declaration are kept. A resolution error fails the whole
// list, and inspect_project turns that into an unread folder.
Result<std::vector<ProjectRuntime>> declared_runtimes(const DirResolver& resolver,
                                                      const fs::path& folder,
                                                      VersionFileCache& version_files) {
    auto resolution = resolve_dir_runtimes(resolver, folder, version_files);
    if (!resolution) return std::move(resolution).error();
    std::vector<ProjectRuntime> runtimes;
    for (const KindResolution& kind : resolution->runtimes) {
        if (kind.declaration() != nullptr) runtimes.push_back(project_runtime_from(kind));
    }
    return runtimes;
}

}  // namespace

// When keys repeat, the last "name" member wins. A name that is not a string, or text that is not
// a JSON object, falls back to the folder, so an empty string name is still taken as given.
std::string project_name(const fs::path& folder, const std::optional<std::string>& package_json) {
    if (package_json) {
        if (const auto doc = parse_json(*package_json);
            doc && doc->type() == JsonNode::Type::object) {
            const JsonNode* name = nullptr;
            for (const auto& member : doc->members())
                if (member.key == "name") name = &member.value;
            if (name != nullptr && name->type() == JsonNode::Type::string) return name->as_string();
        }
    }
    const auto components = path_components(folder);
    if (components.empty()) return path_to_text(folder);
    return path_to_text(fs::path(components.back()));
}

// Only the folder's direct entries count, not their contents. A folder counts by its own time, and
// a link by its own time even when its target is missing. Entries that cannot be statted are
// passed over. A time of noon 2024-03-01 UTC floors to that day and gives "2024-03-01".
std::optional<std::string> last_modified_date(const fs::path& folder) {
    DirHandle listing = DirHandle::open(folder);
    if (!listing.valid()) return std::nullopt;
    const int fd = listing.fd();
    std::optional<std::chrono::sys_seconds> latest;
    while (const dirent* entry = listing.next()) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || skipped(name)) continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const std::chrono::sys_seconds time{std::chrono::seconds{st.st_mtim.tv_sec}};
        if (!latest || time > *latest) latest = time;
    }
    if (!latest) return std::nullopt;
    return format_iso_date(std::chrono::floor<std::chrono::days>(*latest));
}

// The runtimes come first because their failure is the only one that marks the project unread.
// Git, date and size lookups only leave values absent, and a node_modules that cannot be sized
// counts as 0 bytes.
Expected<ProjectRecord, UnreadFolder> inspect_project(const FoundProject& project,
                                                      const DirResolver& resolver,
                                                      VersionFileCache& version_files, bool sizes) {
    auto runtimes = declared_runtimes(resolver, project.path, version_files);
    if (!runtimes) return UnreadFolder{project.path, runtimes.error().message()};
    ProjectRecord record;
    record.path = project.path;
    record.name = project_name(project.path, project.package_json);
    record.workspace_members = project.members;
    record.runtimes = std::move(*runtimes);
    record.git = read_git_info(project.path);
    record.last_modified = last_modified_date(project.path);
    if (sizes) {
        auto bytes = directory_size(project.path / "node_modules");
        record.node_modules_bytes = bytes ? *bytes : 0;
    }
    return record;
}

Result<ProjectInspection> inspect_projects_parallel(const std::vector<FoundProject>& found,
                                                    const DirResolver& resolver, bool sizes) {
    // The projects share the folders above them: one cache reads their version files once.
    VersionFileCache version_files;
    return inspect_in_parallel(found, [&](const FoundProject& project) {
        return inspect_project(project, resolver, version_files, sizes);
    });
}

Result<ProjectInspection> inspect_in_parallel(const std::vector<FoundProject>& found,
                                              const ProjectInspector& inspect) {
    try {
        // Each task fills its own slot and shares nothing else. A task that throws cancels the
        // rest, and the loop rethrows its exception here.
        std::vector<std::optional<Expected<ProjectRecord, UnreadFolder>>> results(found.size());
        std::atomic<bool> interrupted{false};
        parallel_for(found.size(), [&](std::size_t i) {
            // Once the program asks its work to end, the projects not begun are let go.
            if (interrupted.load() || interrupt_requested()) {
                // Setting the flag lets later tasks skip without asking again, and tells the code
                // after the loop that some slots stayed empty.
                interrupted = true;
                return;
            }
            try {
                results[i] = inspect(found[i]);
            } catch (const std::exception& e) {
                throw std::runtime_error(fmt::format("the project scan failed at {}: {}",
                                                     path_to_text(found[i].path), e.what()));
            }
        });
        // This must run before the slots are read: an interrupted run leaves some of them empty,
        // and the loop below dereferences every one.
        if (interrupted.load()) return interrupted_error();
        ProjectInspection inspection;
        for (auto& result : results) {
            // A filled slot holds either a record or the folder left unread with its reason. Each
            // goes to its own list, keeping input order.
            if (*result)
                inspection.records.push_back(std::move(**result));
            else
                inspection.unread.push_back(std::move(*result).error());
        }
        return inspection;
    } catch (const std::exception& e) {
        return CoreError::ScanFailed{e.what()};
    } catch (...) {
        // Thrown values that are not std::exception still end as a ScanFailed error rather than
        // escaping the call.
        return CoreError::ScanFailed{"the project scan failed: unknown error"};
    }
}

}  // namespace zavlin
