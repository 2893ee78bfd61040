#pragma once
// Paths compared component by component, without touching the disk: a trailing slash, doubled
// slashes and "." components do not matter; ".." stays a component of its own (it is not folded
// and symbolic links are not followed). An absolute path never equals a relative one.

#include <compare>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zavlin {

// The components that count, in order: no empty and no "." components ("/a//./b/" gives a, b).
std::vector<std::string_view> path_components(const std::filesystem::path& path);

// True when both are absolute or both relative and their components are equal.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

// A total order consistent with same_path: absolute paths first, then the components compared
// one by one as bytes, a path before every longer path it begins (so /a/b sorts before /a-b).
std::strong_ordering compare_paths(const std::filesystem::path& a, const std::filesystem::path& b);

// compare_paths for paths held as text, which it makes no path of.
std::strong_ordering compare_path_texts(std::string_view a, std::string_view b);

// compare_paths as a "less" for sorting.
struct PathLess {
    bool operator()(const std::filesystem::path& a, const std::filesystem::path& b) const {
        return compare_paths(a, b) < 0;
    }
};

// True when `path` equals `folder` or lies below it (the components of `folder` begin those of
// `path`).
bool path_is_within(const std::filesystem::path& path, const std::filesystem::path& folder);

// True when `path` lies below `folder` and is not the same path.
bool path_is_strictly_below(const std::filesystem::path& path, const std::filesystem::path& folder);

// The path rebuilt from its components: "/" and the components joined by "/" for an absolute
// path, the components joined by "/" for a relative one ("" when it has none). ".." is kept.
std::filesystem::path normalize_lexically_keep_dotdot(const std::filesystem::path& path);

// The text of normalize_lexically_keep_dotdot, which two paths share exactly when same_path holds:
// a key for hashing paths. A text already in that form (no empty or "." component, no final "/")
// is copied as it is.
std::string normal_path_text(std::string_view path);

}  // namespace zavlin
