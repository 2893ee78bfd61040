#pragma once
// The upward folder walk: a folder, then each parent in turn, worked out from the path's text
// alone ("." components and extra slashes dropped, ".." kept, no symbolic link followed).

#include <filesystem>
#include <optional>
#include <vector>

namespace zavlin {

// The folder above `path`: "/a" for "/a/b/", "/" for "/a", "" for "a" (the working folder);
// none for "/", "" and "." (nothing above them).
std::optional<std::filesystem::path> lexical_parent(const std::filesystem::path& path);

// `dir` exactly as passed, then each lexical_parent: ends with "/" for an absolute path and with
// "" for a relative one ("a/b" gives "a/b", "a", "").
std::vector<std::filesystem::path> ancestors(const std::filesystem::path& dir);

// Where an upward walk ends: one folder known by two texts, the one it was named by and its real
// path. A walk from a real path (the system's working folder, a project's real folder) meets it
// only by the latter when the name leads through a symbolic link; `real` is `named` again when
// the two are the same or the real path is unknown.
struct WalkStop {
    std::filesystem::path named;
    std::filesystem::path real;

    // True when `folder` is the same path (component by component) as either text.
    bool is(const std::filesystem::path& folder) const;
    bool operator==(const WalkStop&) const = default;
};

// ancestors(dir), ending after the first folder that is `stop`; the whole walk when none is.
std::vector<std::filesystem::path> ancestors_up_to(const std::filesystem::path& dir,
                                                   const WalkStop& stop);

}  // namespace zavlin
