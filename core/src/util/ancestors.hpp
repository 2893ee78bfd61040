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

// ancestors(dir), ending after the first folder that is the same path as `stop`; the whole walk
// when none is.
std::vector<std::filesystem::path> ancestors_up_to(const std::filesystem::path& dir,
                                                   const std::filesystem::path& stop);

}  // namespace zavlin
