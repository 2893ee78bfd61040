#include "util/path_set.hpp"

#include "util/path_compare.hpp"

namespace zavlin {
namespace fs = std::filesystem;

PathSet::PathSet(std::span<const fs::path> paths) {
    m_texts.reserve(paths.size());
    for (const fs::path& path : paths) insert(path);
}

void PathSet::insert(const fs::path& path) {
    m_texts.insert(normal_path_text(path.native()));
}

bool PathSet::contains(const fs::path& path) const {
    return m_texts.contains(normal_path_text(path.native()));
}

bool PathSet::covers(const fs::path& path) const {
    if (m_texts.empty()) return false;
    // The normal text and each folder above it are texts of the same form: "/a/b", "/a", "/" for
    // an absolute path, "a/b", "a", "" for a relative one.
    const std::string text = normal_path_text(path.native());
    std::string_view folder = text;
    while (true) {
        if (m_texts.contains(folder)) return true;
        if (folder.empty() || folder == "/") return false;
        const std::size_t slash = folder.rfind('/');
        if (slash == std::string_view::npos)
            folder = {};
        else
            folder = folder.substr(0, slash == 0 ? 1 : slash);
    }
}

}  // namespace zavlin
