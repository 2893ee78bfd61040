/*
 * Works out parent folders from path text alone, never touching the file system, and builds the
 * upward walks on that.
 */
#include "util/ancestors.hpp"

#include "util/path_compare.hpp"

namespace zavlin {
namespace fs = std::filesystem;

std::optional<fs::path> lexical_parent(const fs::path& path) {
    std::vector<std::string_view> components = path_components(path);
    if (components.empty()) return std::nullopt;
    components.pop_back();
    // The components hold no root, so the leading slash is read from the raw text. For example,
    // "/a" has the single component a; it pops to nothing and gives "/".
    const bool absolute = !path.native().empty() && path.native().front() == '/';
    std::string text = absolute ? "/" : "";
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0) text += '/';
        text += components[i];
    }
    return fs::path(std::move(text));
}

std::vector<fs::path> ancestors(const fs::path& dir) {
    // Every step drops one component, so the walk always ends.
    std::vector<fs::path> folders{dir};
    while (auto parent = lexical_parent(folders.back())) folders.push_back(std::move(*parent));
    return folders;
}

bool WalkStop::is(const fs::path& folder) const {
    // The real path is compared only when its text differs, which avoids a second comparison of
    // the same text.
    return same_path(folder, named) || (real.native() != named.native() && same_path(folder, real));
}

std::vector<fs::path> ancestors_up_to(const fs::path& dir, const WalkStop& stop) {
    std::vector<fs::path> folders{dir};
    // The stop is tested before stepping up, so the stop folder is the last one included.
    while (!stop.is(folders.back())) {
        auto parent = lexical_parent(folders.back());
        if (!parent) break;
        folders.push_back(std::move(*parent));
    }
    return folders;
}

}  // namespace zavlin
