#include "workflow/project_walk.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

#include "util/file_descriptor.hpp"
#include "util/path_text.hpp"
#include "util/read_file.hpp"
#include "util/utf8.hpp"
#include "workflow/workspace_members.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// Markers and package.json are looked up relative to the folder's own descriptor: one path
// lookup per folder instead of one per marker. A folder opened by its path (the roots are real
// paths) is never entered through a link put in its place since the walk met it.
#ifdef O_PATH
constexpr int k_folder_open_flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int k_folder_open_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif

// The text of `name` in the folder open at `dir_fd`; none unless it is a readable regular file
// of valid UTF-8 within the size of a manifest (the one reader's rules: a pipe in its place
// cannot stall the walk, nor a device exhaust it).
std::optional<std::string> read_text_at(int dir_fd, const char* name) {
    auto text = read_file(name, {.max_bytes = k_document_limit, .dir_fd = dir_fd});
    if (!text || !is_valid_utf8(*text)) return std::nullopt;
    return text;
}

// The first failure of any worker; the walk's result is void once it is set.
class FailureSlot {
public:
    void set(const fs::path& path, std::string_view what) noexcept {
        m_failed = true;
        try {
            std::lock_guard lock(m_mutex);
            if (m_message.empty())
                m_message =
                    fmt::format("the project scan failed at {}: {}", path_to_text(path), what);
        } catch (...) {
            // The flag alone still fails the scan.
        }
    }
    bool failed() const { return m_failed; }
    std::string message() {
        std::lock_guard lock(m_mutex);
        return m_message.empty() ? std::string("the project scan failed") : m_message;
    }

private:
    std::atomic<bool> m_failed{false};
    std::mutex m_mutex;
    std::string m_message;
};

}  // namespace

bool has_project_marker(int dir_fd) {
    struct stat st {};
    for (std::string_view marker : k_project_markers)
        if (::fstatat(dir_fd, marker.data(), &st, 0) == 0) return true;
    return false;
}

bool has_project_marker(int dir_fd, std::span<const std::string_view> names) {
    struct stat st {};
    for (std::string_view name : names) {
        // The markers are constants: the one that matches gives the NUL-terminated name.
        const auto marker = std::find(k_project_markers.begin(), k_project_markers.end(), name);
        if (marker == k_project_markers.end()) continue;
        if (::fstatat(dir_fd, marker->data(), &st, 0) == 0) return true;
    }
    return false;
}

std::optional<FoundProject> probe_folder(std::string_view folder, const FolderListing* listing) {
    FileDescriptor opened;
    int dir_fd = -1;
    if (listing != nullptr) {
        dir_fd = listing->fd;
        if (!has_project_marker(dir_fd, listing->names)) return std::nullopt;
    } else {
        opened = FileDescriptor(::open(std::string(folder).c_str(), k_folder_open_flags));
        dir_fd = opened.get();
        if (!opened.valid() || !has_project_marker(dir_fd)) return std::nullopt;
    }
    FoundProject project{fs::path(folder), {}, read_text_at(dir_fd, "package.json")};
    if (project.package_json)
        project.members = workspace_members(project.path, *project.package_json);
    return project;
}

Result<ProjectWalk> walk_projects(const std::vector<fs::path>& roots, WalkOptions options) {
    return walk_projects(roots, std::move(options), probe_folder);
}

Result<ProjectWalk> walk_projects(const std::vector<fs::path>& roots, WalkOptions options,
                                  const FolderProbe& probe) {
    options.skip_names.assign(k_scan_skip_names.begin(), k_scan_skip_names.end());

    // The workers share the folder counter and the found list, nothing else.
    std::atomic<std::uint64_t> visited{0};
    std::mutex found_mutex;
    std::vector<FoundProject> found;
    FailureSlot failure;

    const auto look_at = [&](std::string_view folder, const FolderListing* listing) {
        if (failure.failed()) return;
        try {
            auto project = probe(folder, listing);
            if (!project) return;
            std::lock_guard lock(found_mutex);
            found.push_back(std::move(*project));
        } catch (const std::exception& e) {
            failure.set(folder, e.what());
        } catch (...) {
            failure.set(folder, "unknown error");
        }
    };
    // A folder the walk goes on to list is looked at with its listing, which names the markers
    // it holds; the deepest folders, which the walk does not list, are looked at by path.
    const WalkVisitor visitor = [&](const WalkEntry& entry) {
        if (!entry.is_dir() || failure.failed()) return;
        visited.fetch_add(1, std::memory_order_relaxed);
        if (options.max_depth && entry.depth >= *options.max_depth) look_at(entry.path, nullptr);
    };
    const WalkListing listing = [&](std::string_view folder, int fd,
                                    std::span<const std::string_view> names) {
        if (fd < 0) return look_at(folder, nullptr);
        const FolderListing listed{fd, names};
        look_at(folder, &listed);
    };

    WalkReport report;
    try {
        report = walk_dirs(roots, options, {}, visitor, listing);
    } catch (const std::exception& e) {
        failure.set(roots.empty() ? fs::path() : roots.front(), e.what());
    }
    if (report.failed) {
        for (const WalkError& error : report.errors) {
            if (error.kind == WalkErrorKind::failure) failure.set(error.path, error.message);
        }
        failure.set(roots.empty() ? fs::path() : roots.front(), "the walk did not finish");
    }
    if (failure.failed()) return CoreError::ScanFailed{failure.message()};
    if (report.interrupted) return interrupted_error();
    return ProjectWalk{std::move(found), visited.load()};
}

}  // namespace zavlin
