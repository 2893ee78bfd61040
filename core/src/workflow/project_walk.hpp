#pragma once
// The walk of a project scan: which folders below the roots are projects, with their workspace
// members and package.json text.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/core_error.hpp"
#include "util/dir_walker.hpp"
#include "util/expected.hpp"
#include "util/io_error.hpp"

namespace zavlin {

// Folder names a scan never enters and that the last-modified date passes over.
inline constexpr std::array<std::string_view, 12> k_scan_skip_names = {
    "node_modules", ".git",   "dist",    "build",  ".next",  ".nuxt",
    "target",       "vendor", "Library", ".Trash", ".cache", "coverage"};

// A folder holding any of these (following symbolic links) is a project.
inline constexpr std::array<std::string_view, 9> k_project_markers = {
    "package.json", "deno.json",     "deno.jsonc",   "bunfig.toml",   ".zavlinrc",
    ".nvmrc",       ".node-version", ".bun-version", ".tool-versions"};

// A project folder the walk found.
struct FoundProject {
    std::filesystem::path path;
    std::vector<std::filesystem::path> members;  // sorted by path, each once
    std::optional<std::string> package_json;     // its text when readable as UTF-8
};

// A folder the walk could not read (open, list, or read a project's files in), and why. What lies
// at or below it is unknown: neither found nor known to be gone.
struct UnreadFolder {
    std::filesystem::path path;
    std::string reason;
    bool operator==(const UnreadFolder&) const = default;
};

// `folders` sorted by path, each kept only when it lies at or below no other (with the first
// reason of a path given twice): what lies below an unread folder is unknown already.
std::vector<UnreadFolder> outermost_unread(std::vector<UnreadFolder> folders);

struct ProjectWalk {
    std::vector<FoundProject> found;   // in no particular order
    std::vector<UnreadFolder> unread;  // sorted by path, none at or below another
    std::uint64_t visited = 0;         // folders handed to the visitor, roots included
};

// A folder as the walk met it: open at `fd` (for looking names up, at least), with the names of
// its entries when the walk listed it.
struct FolderListing {
    int fd;
    std::optional<std::span<const std::string_view>> names;
};

// What looking at a folder gave: the project it is, or none; or the error that kept its files
// from being read.
using FolderProbeResult = Expected<std::optional<FoundProject>, IoError>;

// What the walk does with each folder (its path, and the folder as it met it).
using FolderProbe =
    std::function<FolderProbeResult(std::string_view folder, const FolderListing& listing)>;

// Walks `roots` with `options` (the skip names are added to them) and collects every project
// folder, and every folder it could not read (a folder gone meanwhile, or turned into a link or a
// file, is passed over; so are link loops). Everything is opened below the open folders of the
// walk, never through a link the walk does not follow. Fails with CoreError::ScanFailed when a
// worker fails (an exception, running out of memory), and with interrupted_error() when the
// program asks its work to end: a partial list is never returned.
Result<ProjectWalk> walk_projects(const std::vector<std::filesystem::path>& roots,
                                  WalkOptions options);
// walk_projects with each folder looked at by `probe` instead of `probe_folder`.
Result<ProjectWalk> walk_projects(const std::vector<std::filesystem::path>& roots,
                                  WalkOptions options, const FolderProbe& probe);

// The project at `folder` when it holds a marker: its workspace members and package.json text,
// all read below `listing.fd`. With the folder's names only the listed markers are looked at;
// without, every marker. The error of a marker that could not be looked up (see
// has_project_marker), or of a package.json or a workspace folder that is there but could not be
// read (no permission, no descriptor left...).
FolderProbeResult probe_folder(std::string_view folder, const FolderListing& listing);

// Whether the folder open at `dir_fd` holds one of the markers, tried in order. Only a marker
// that is not there (or is a link to nothing) counts as missing: when none is found and one
// could not be looked up (a folder that may be listed but not entered, a failing disk), the
// error of the first such.
Expected<bool, IoError> has_project_marker(int dir_fd);
// The same for the markers among `names`, listed in the folder open at `dir_fd`.
Expected<bool, IoError> has_project_marker(int dir_fd, std::span<const std::string_view> names);

}  // namespace zavlin
