#include "workflow/project_walk.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <mutex>

#include "util/file_descriptor.hpp"
#include "util/open_below.hpp"
#include "util/path_compare.hpp"
#include "util/path_text.hpp"
#include "util/read_file.hpp"
#include "util/utf8.hpp"
#include "workflow/workspace_members.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// A folder the walk does not list is opened only to look names up in: markers and package.json
// are looked up relative to the folder's own descriptor, one path lookup per folder instead of
// one per marker.
#ifdef O_PATH
constexpr int k_folder_open_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int k_folder_open_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The text of `name` in the folder open at `dir_fd`; none unless it is a regular file of valid
// UTF-8 within the size of a manifest (the one reader's rules: a pipe in its place cannot stall
// the walk, nor a device exhaust it). The error of a file that is there but could not be read.
Expected<std::optional<std::string>, IoError> read_text_at(int dir_fd, const char* name) {
    auto text = read_file_if_exists(name, {.max_bytes = k_document_limit, .dir_fd = dir_fd});
    if (!text) {
        const int error = text.error().code.value();
        const bool nothing_to_read =
            is_unfit_file(text.error()) || error == EISDIR || error == ELOOP || error == ENOTDIR;
        if (!nothing_to_read) return std::move(text).error();
        return std::optional<std::string>();
    }
    if (!*text || !is_valid_utf8(**text)) return std::optional<std::string>();
    return std::move(*text);
}

// The folders the walk could not read, collected from every worker.
class UnreadList {
public:
    void add(std::string_view folder, std::string reason) {
        std::lock_guard lock(m_mutex);
        m_folders.push_back(UnreadFolder{fs::path(folder), std::move(reason)});
    }
    // The walk's own read errors joined to the list, as outermost_unread gives it.
    std::vector<UnreadFolder> take(const std::vector<WalkError>& walk_errors) {
        std::lock_guard lock(m_mutex);
        for (const WalkError& error : walk_errors) {
            if (error.kind == WalkErrorKind::io && !is_nothing_there_error(error.error_number))
                m_folders.push_back(UnreadFolder{error.path, error.message});
        }
        return outermost_unread(std::move(m_folders));
    }

private:
    std::mutex m_mutex;
    std::vector<UnreadFolder> m_folders;
};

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

// Tracks the markers looked up in one folder: present once one is there, else the first error
// that left one unknown.
class MarkerSearch {
public:
    explicit MarkerSearch(int dir_fd) : m_dir_fd(dir_fd) {}
    // True once the marker is there.
    bool look_up(const char* marker) {
        struct stat st {};
        if (::fstatat(m_dir_fd, marker, &st, 0) == 0) return true;
        if (m_error == 0 && !is_nothing_there_error(errno)) m_error = errno;
        return false;
    }
    // What the search gives when no marker was there.
    Expected<bool, IoError> none_found() const {
        if (m_error != 0) return IoError::from_errno(m_error);
        return false;
    }

private:
    int m_dir_fd;
    int m_error = 0;
};

}  // namespace

std::vector<UnreadFolder> outermost_unread(std::vector<UnreadFolder> folders) {
    std::stable_sort(folders.begin(), folders.end(),
                     [](const UnreadFolder& a, const UnreadFolder& b) {
                         return compare_paths(a.path, b.path) < 0;
                     });
    // Sorted by path, a folder comes right before the folders below it.
    std::vector<UnreadFolder> outermost;
    for (UnreadFolder& folder : folders) {
        if (outermost.empty() || !path_is_within(folder.path, outermost.back().path))
            outermost.push_back(std::move(folder));
    }
    return outermost;
}

Expected<bool, IoError> has_project_marker(int dir_fd) {
    MarkerSearch search(dir_fd);
    for (std::string_view marker : k_project_markers)
        if (search.look_up(marker.data())) return true;
    return search.none_found();
}

Expected<bool, IoError> has_project_marker(int dir_fd, std::span<const std::string_view> names) {
    MarkerSearch search(dir_fd);
    for (std::string_view name : names) {
        // The markers are constants: the one that matches gives the NUL-terminated name.
        const auto marker = std::find(k_project_markers.begin(), k_project_markers.end(), name);
        if (marker != k_project_markers.end() && search.look_up(marker->data())) return true;
    }
    return search.none_found();
}

FolderProbeResult probe_folder(std::string_view folder, const FolderListing& listing) {
    const auto marked = listing.names ? has_project_marker(listing.fd, *listing.names)
                                      : has_project_marker(listing.fd);
    if (!marked) return std::move(marked).error();
    if (!*marked) return std::optional<FoundProject>();
    auto package_json = read_text_at(listing.fd, "package.json");
    if (!package_json) return std::move(package_json).error();
    FoundProject project{fs::path(folder), {}, std::move(*package_json)};
    if (project.package_json) {
        auto members = workspace_members(listing.fd, project.path, *project.package_json);
        if (!members) return std::move(members).error();
        project.members = std::move(*members);
    }
    return std::optional<FoundProject>(std::move(project));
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
    UnreadList unread;
    FailureSlot failure;

    const auto look_at = [&](std::string_view folder, const FolderListing& listing) {
        if (failure.failed()) return;
        try {
            auto project = probe(folder, listing);
            if (!project) return unread.add(folder, project.error().message());
            if (!*project) return;
            std::lock_guard lock(found_mutex);
            found.push_back(std::move(**project));
        } catch (const std::exception& e) {
            failure.set(folder, e.what());
        } catch (...) {
            failure.set(folder, "unknown error");
        }
    };
    // A folder the walk goes on to list is looked at with its listing, which names the markers
    // it holds. The deepest folders, which the walk does not list, are opened below the folder
    // that holds them, as the walk would open them. A folder the walk could not list is in its
    // report, and not looked at.
    const WalkVisitor visitor = [&](const WalkEntry& entry) {
        if (!entry.is_dir() || failure.failed()) return;
        visited.fetch_add(1, std::memory_order_relaxed);
        if (!options.max_depth || entry.depth < *options.max_depth) return;
        const FileDescriptor folder = open_walk_entry(entry, k_folder_open_flags);
        if (!folder.valid()) {
            const int error = errno;
            if (!is_nothing_there_error(error))
                unread.add(entry.path, IoError::from_errno(error).message());
            return;
        }
        look_at(entry.path, FolderListing{folder.get(), std::nullopt});
    };
    const WalkListing listing = [&](std::string_view folder, int fd,
                                    std::span<const std::string_view> names) {
        if (fd >= 0) look_at(folder, FolderListing{fd, names});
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
    return ProjectWalk{std::move(found), unread.take(report.errors), visited.load()};
}

}  // namespace zavlin
