/*
 * Maps the project registry to and from projects.json, and edits it in memory. The JsonRecord
 * specialisations give each struct's JSON field names. Some fields are left out when empty, and
 * some read as the default when absent. load_registry and save_registry apply them through
 * decode_json_document and encode_json_document, and update_registry runs load, edit and save
 * under the registry lock through locked_update. The other helpers keep the projects list sorted
 * by path and the ignore list narrow, and they judge whether a folder is gone or can be
 * registered.
 */
#include "model/registry.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "model/home.hpp"
#include "model/installed.hpp"
#include "model/json_document.hpp"
#include "model/runtime_kind_json.hpp"
#include "model/semver_json.hpp"
#include "model/text_file.hpp"
#include "util/json_path.hpp"
#include "util/path_compare.hpp"
#include "util/path_text.hpp"
#include "util/utf8.hpp"

namespace zavlin {
namespace fs = std::filesystem;

// The JSON spellings of SourceKind, as used for a runtime's source_kind field.
std::span<const std::string_view> json_enum_names(SourceKind) {
    static constexpr std::array<std::string_view, 7> names = {
        "zavlinrc", "nvmrc",         "version-file", "tool-versions", "package-manager-field",
        "engines",  "global-default"};
    return names;
}

template <>
struct JsonRecord<GitInfo> {
    static constexpr std::string_view name = "GitInfo";
    // Fields are written in tuple order; an unset optional such as remote is left out of the
    // output.
    static constexpr auto fields = std::tuple{
        json_field("remote", &GitInfo::remote),
        json_field("branch", &GitInfo::branch),
        json_field("last_commit_date", &GitInfo::last_commit_date),
        json_field("last_commit_subject", &GitInfo::last_commit_subject),
        json_field("last_commit_author", &GitInfo::last_commit_author),
    };
};

template <>
struct JsonRecord<ProjectRuntime> {
    static constexpr std::string_view name = "ProjectRuntime";
    static constexpr auto fields = std::tuple{
        json_field("kind", &ProjectRuntime::kind),
        json_field("declared", &ProjectRuntime::declared),
        json_field("source", &ProjectRuntime::source),
        json_field("source_kind", &ProjectRuntime::source_kind),
        json_field("resolved", &ProjectRuntime::resolved),
    };
};

template <>
struct JsonRecord<ProjectRecord> {
    static constexpr std::string_view name = "ProjectRecord";
    // node_modules_bytes and pinned are always written, even as 0 and false, but a file that lacks
    // them still reads, taking the defaults.
    static constexpr auto fields = std::tuple{
        json_field("path", &ProjectRecord::path),
        json_field("name", &ProjectRecord::name),
        json_field("workspace_root", &ProjectRecord::workspace_root),
        json_field_unless_empty("workspace_members", &ProjectRecord::workspace_members),
        json_field("git", &ProjectRecord::git),
        json_field_unless_empty("runtimes", &ProjectRecord::runtimes),
        json_field_or_default("node_modules_bytes", &ProjectRecord::node_modules_bytes),
        json_field("last_modified", &ProjectRecord::last_modified),
        json_field_or_default("pinned", &ProjectRecord::pinned),
    };
};

template <>
struct JsonRecord<ProjectRegistry> {
    static constexpr std::string_view name = "ProjectRegistry";
    // projects is always written, so an empty registry saves as {"projects": []}; the optional and
    // empty-list fields are dropped.
    static constexpr auto fields = std::tuple{
        json_field_or_default("projects", &ProjectRegistry::projects),
        json_field("scanned_at", &ProjectRegistry::scanned_at),
        json_field_unless_empty("scan_roots", &ProjectRegistry::scan_roots),
        json_field_unless_empty("ignored", &ProjectRegistry::ignored),
    };
};

// declared, source and source_kind come only from a declaration, and resolved only from a resolved
// version; each stays empty when the resolution lacks it.
ProjectRuntime project_runtime_from(const KindResolution& resolution) {
    ProjectRuntime runtime{resolution.kind, {}, {}, {}, {}};
    if (const Declaration* d = resolution.declaration()) {
        runtime.declared = d->declared;
        runtime.source = d->source;
        runtime.source_kind = d->source_kind;
    }
    if (const auto* resolved = resolution.resolved()) runtime.resolved = resolved->version;
    return runtime;
}

Result<ProjectRegistry> load_registry(const fs::path& home) {
    const fs::path path = registry_path(home);
    auto text = read_text_file_if_exists(path);
    // A read failure is passed on; a missing file (an empty optional inside the result) gives the
    // empty registry without creating the file.
    if (!text) return std::move(text).error();
    if (!*text) return ProjectRegistry{};
    // The path text names the file in decode error messages.
    return decode_json_document<ProjectRegistry>(**text, path_to_text(path));
}

Result<void> save_registry(const fs::path& home, const ProjectRegistry& registry) {
    const fs::path path = registry_path(home);
    // Encoding fails for a path that is not UTF-8, and then nothing is written.
    auto text = encode_json_document(registry, path_to_text(path));
    if (!text) return std::move(text).error();
    return write_file_atomically_or_error(path, *text);
}

Result<ProjectRegistry> update_registry(const fs::path& home, const FileEdit<ProjectRegistry>& edit,
                                        LockWait wait) {
    // locked_update calls these lambdas while holding the lock at registry_lock_path, so each edit
    // starts from the last saved state.
    return locked_update<ProjectRegistry>(
        registry_lock_path(home), wait, [&] { return load_registry(home); },
        [&](const ProjectRegistry& registry) { return save_registry(home, registry); }, edit);
}

Result<FileLock> lock_registry(const fs::path& home) {
    return hold_lock(registry_lock_path(home));
}

Result<std::string> encode_project_records(const std::vector<ProjectRecord>& records,
                                           std::string_view what) {
    return encode_json_document(records, what);
}

void upsert_project(std::vector<ProjectRecord>& projects, ProjectRecord record) {
    // Matching uses same_path, so "/a/b/" replaces "/a/b"; the stored path then takes the new
    // record's spelling.
    const auto same = [&](const ProjectRecord& r) { return same_path(r.path, record.path); };
    if (const auto it = std::find_if(projects.begin(), projects.end(), same);
        it != projects.end()) {
        // The new record is pinned if either record was, so this call never clears a pin.
        record.pinned = record.pinned || it->pinned;
        *it = std::move(record);
    } else {
        projects.push_back(std::move(record));
    }
    // Sorting after every change keeps the projects list in path order.
    sort_projects_by_path(projects);
}

void sort_projects_by_path(std::vector<ProjectRecord>& projects) {
    const auto by_path = [](const ProjectRecord& a, const ProjectRecord& b) {
        return compare_paths(a.path, b.path) < 0;
    };
    // A list kept in order, changed in one place, is put right in one pass.
    const auto first_out = std::is_sorted_until(projects.begin(), projects.end(), by_path);
    // Already sorted, including an empty or one-element list: nothing moves.
    if (first_out == projects.end()) return;
    // Only the last record is out of place, as after an append: it is binary-searched into the
    // sorted prefix and rotated there. Example: for [/a, /c, /b], first_out is /b at index 2,
    // upper_bound gives index 1, and the rotate yields [/a, /b, /c]. upper_bound places it after
    // equal paths, which keeps the order stable.
    if (std::next(first_out) == projects.end()) {
        const auto place = std::upper_bound(projects.begin(), first_out, *first_out, by_path);
        std::rotate(place, first_out, projects.end());
        return;
    }
    // Any other disorder, such as a replaced record that no longer fits where it stands, needs a
    // full stable sort.
    std::stable_sort(projects.begin(), projects.end(), by_path);
}

bool unignore_path(ProjectRegistry& registry, const fs::path& path) {
    // same_path matches every spelling of the path, so "/a/b/" also removes "/a//b/.".
    const auto removed =
        std::erase_if(registry.ignored, [&](const fs::path& p) { return same_path(p, path); });
    return removed > 0;
}

std::size_t add_ignore_rule(ProjectRegistry& registry, const fs::path& path) {
    // A path that an existing rule already covers changes nothing and removes no project.
    if (is_ignored(registry, path)) return 0;
    // Rules that lie at or below the new path become redundant; path_is_within(rule, path) tests
    // that the rule lies within path.
    std::erase_if(registry.ignored,
                  [&](const fs::path& rule) { return path_is_within(rule, path); });
    registry.ignored.push_back(path);
    // PathLess orders by component, so "/u/dev/a/b" comes before "/u/dev/a-b".
    std::stable_sort(registry.ignored.begin(), registry.ignored.end(), PathLess{});
    // A project at the new path itself is removed as well, and the number removed is returned.
    return std::erase_if(registry.projects, [&](const ProjectRecord& project) {
        return path_is_within(project.path, path);
    });
}

bool is_ignored(const ProjectRegistry& registry, const fs::path& path) {
    return std::any_of(registry.ignored.begin(), registry.ignored.end(),
                       [&](const fs::path& rule) { return path_is_within(path, rule); });
}

const ProjectRecord* find_project_by_path(std::span<const ProjectRecord> projects,
                                          const fs::path& folder) {
    for (const ProjectRecord& project : projects) {
        if (same_path(project.path, folder)) return &project;
    }
    return nullptr;
}

bool project_folder_gone(const fs::path& folder) {
    // stat follows symbolic links, so a link to a folder counts as present and a dangling link
    // gives ENOENT, which counts as gone.
    struct stat status {};
    // Only the two errors that folder_gone_error accepts mean gone; any other stat failure keeps
    // the record.
    if (::stat(folder.c_str(), &status) != 0) return folder_gone_error(errno);
    return !S_ISDIR(status.st_mode);
}

bool folder_gone_error(int error) {
    return error == ENOENT || error == ENOTDIR;
}

bool is_registrable(const fs::path& folder) {
    // The check runs on the native byte string, before any conversion could replace bad bytes.
    return is_valid_utf8(folder.native());
}

ProjectRecord new_project_record(const fs::path& folder) {
    // "/a/b/" has an empty last component in std::filesystem; the name is that of "/a/b".
    const auto components = path_components(folder);
    ProjectRecord record;
    record.path = folder;
    record.name =
        components.empty() ? path_to_text(folder) : path_to_text(fs::path(components.back()));
    return record;
}

}  // namespace zavlin
