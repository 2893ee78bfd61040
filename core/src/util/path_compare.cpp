/*
 * Compares and tests file-system paths by their text alone, without touching the disk. A cursor
 * splits a path into components, passing over empty and "." pieces, and the ordering, the within
 * and below tests and the normal form are all built on that sequence. Absolute paths sort before
 * relative ones and components compare as bytes, so "/a/b" and "/a//./b/" are the same path, while
 * ".." stays a component of its own.
 */
#include "util/path_compare.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// Walks the components of a path text without allocating.
class ComponentCursor {
public:
    explicit ComponentCursor(std::string_view text) : m_rest(text) {}

    // The next component, or false at the end.
    bool next(std::string_view* component) {
        while (!m_rest.empty()) {
            const std::size_t slash = m_rest.find('/');
            const std::string_view piece = m_rest.substr(0, slash);
            m_rest.remove_prefix(slash == std::string_view::npos ? m_rest.size() : slash + 1);
            // Empty pieces come from doubled, leading or trailing separators; these and "." change
            // nothing in the path.
            if (piece.empty() || piece == ".") continue;
            *component = piece;
            return true;
        }
        return false;
    }

private:
    std::string_view m_rest;
};

bool is_absolute_text(std::string_view text) {
    return !text.empty() && text.front() == '/';
}

// Compares the component sequences of two texts, and reports whether `a`'s run out first while
// equal so far (a prefix) through `a_is_prefix`.
std::strong_ordering compare_components(std::string_view a, std::string_view b, bool* a_is_prefix) {
    ComponentCursor ca(a), cb(b);
    std::string_view x, y;
    while (true) {
        const bool has_a = ca.next(&x);
        const bool has_b = cb.next(&y);
        if (!has_a) {
            // Set only when a runs out with no difference found, so a caller that starts it at
            // false learns whether a's components begin b's.
            if (a_is_prefix) *a_is_prefix = true;
            return has_b ? std::strong_ordering::less : std::strong_ordering::equal;
        }
        if (!has_b) return std::strong_ordering::greater;
        // string_view compares as unsigned bytes.
        if (const int c = x.compare(y); c != 0) {
            return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
        }
    }
}

}  // namespace

std::vector<std::string_view> path_components(const fs::path& path) {
    std::vector<std::string_view> components;
    ComponentCursor cursor(path.native());
    std::string_view component;
    while (cursor.next(&component)) components.push_back(component);
    return components;
}

std::strong_ordering compare_paths(const fs::path& a, const fs::path& b) {
    return compare_path_texts(a.native(), b.native());
}

std::strong_ordering compare_path_texts(std::string_view a, std::string_view b) {
    const bool abs_a = is_absolute_text(a);
    const bool abs_b = is_absolute_text(b);
    // An absolute path sorts before any relative one, whatever their components.
    if (abs_a != abs_b) return abs_a ? std::strong_ordering::less : std::strong_ordering::greater;
    return compare_components(a, b, nullptr);
}

bool same_path(const fs::path& a, const fs::path& b) {
    return compare_paths(a, b) == 0;
}

bool path_is_within(const fs::path& path, const fs::path& folder) {
    if (is_absolute_text(path.native()) != is_absolute_text(folder.native())) return false;
    bool folder_is_prefix = false;
    // Whole components are compared, so "/a/bc" is not within "/a/b", and a folder with no
    // components, such as ".", holds every relative path.
    compare_components(folder.native(), path.native(), &folder_is_prefix);
    return folder_is_prefix;
}

bool path_is_strictly_below(const fs::path& path, const fs::path& folder) {
    return path_is_within(path, folder) && !same_path(path, folder);
}

fs::path normalize_lexically_keep_dotdot(const fs::path& path) {
    return fs::path(normal_path_text(path.native()));
}

std::string normal_path_text(std::string_view path) {
    // The common case, a path that is normal already, costs one pass and one copy.
    const bool normal = !path.ends_with('/') && !path.ends_with("/.") && path != "." &&
                        !path.starts_with("./") && path.find("//") == std::string_view::npos &&
                        path.find("/./") == std::string_view::npos;
    // The root is returned as it is, since rebuilding "/" would only give "/" again.
    if (normal || path == "/") return std::string(path);
    std::string text = is_absolute_text(path) ? "/" : "";
    bool first = true;
    ComponentCursor cursor(path);
    std::string_view component;
    // Rebuilds the text from its components: "./a//b/." becomes "a/b", and "/x/./y/" becomes
    // "/x/y".
    while (cursor.next(&component)) {
        if (!first) text += '/';
        text += component;
        first = false;
    }
    return text;
}

}  // namespace zavlin
