#pragma once
// A set of paths with same_path's notion of equality, held by their normal text: membership, and
// whether a folder of the set holds a path, each in time proportional to the path's length.

#include <filesystem>
#include <span>
#include <string>
#include <unordered_set>

#include "util/text_hash.hpp"

namespace zavlin {

class PathSet {
public:
    PathSet() = default;
    explicit PathSet(std::span<const std::filesystem::path> paths);

    void insert(const std::filesystem::path& path);
    // Whether a member is the same path as `path`.
    bool contains(const std::filesystem::path& path) const;
    // Whether `path` is a member or lies below one (path_is_within a member).
    bool covers(const std::filesystem::path& path) const;
    bool empty() const { return m_texts.empty(); }

private:
    std::unordered_set<std::string, TextHash, std::equal_to<>> m_texts;
};

}  // namespace zavlin
