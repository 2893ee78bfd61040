/*
 * Splits and rebuilds slash-separated paths by their text alone. parse_lexical_path yields views
 * into the caller's text, and lexical_prefix, lexical_text, file_name and same_path all work from
 * those views, so that text must outlive the parsed result. parent_folder and join_path work
 * directly on the string.
 */
#include "lexical_path.hpp"

namespace zavlin::shim {

LexicalPath parse_lexical_path(std::string_view path) {
    LexicalPath out;
    out.absolute = !path.empty() && path.front() == '/';
    std::size_t start = 0;
    // The <= lets the text after the last slash be read. For "a/" the loop reads "a", then an
    // empty part at start 2, and start 3 ends it.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") out.components.push_back(part);
        start = end + 1;
    }
    return out;
}

std::string lexical_prefix(const LexicalPath& path, std::size_t count) {
    std::string out;
    if (path.absolute) out.push_back('/');
    for (std::size_t i = 0; i < count && i < path.components.size(); ++i) {
        if (i > 0) out.push_back('/');
        out.append(path.components[i].data(), path.components[i].size());
    }
    if (out.empty()) out.push_back('.');
    return out;
}

std::string lexical_text(std::string_view path) {
    const LexicalPath parsed = parse_lexical_path(path);
    return lexical_prefix(parsed, parsed.components.size());
}

// The view returned points into `path`, not into `parsed`, so it stays valid after return for as
// long as the caller's text does.
std::optional<std::string_view> file_name(std::string_view path) {
    const LexicalPath parsed = parse_lexical_path(path);
    if (parsed.components.empty() || parsed.components.back() == "..") return std::nullopt;
    return parsed.components.back();
}

bool same_path(std::string_view a, std::string_view b) {
    const LexicalPath pa = parse_lexical_path(a), pb = parse_lexical_path(b);
    return pa.absolute == pb.absolute && pa.components == pb.components;
}

std::optional<std::string> parent_folder(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    if (path == "/" || slash == std::string_view::npos) return std::nullopt;
    if (slash == 0) return std::string("/");
    return std::string(path.substr(0, slash));
}

std::string join_path(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
    return out;
}

}  // namespace zavlin::shim
