#include "util/join_path.hpp"

namespace zavlin {

std::string join_path_text(const std::filesystem::path& folder, std::string_view name) {
    const std::string& text = folder.native();
    const bool needs_slash = !text.empty() && text.back() != '/';
    std::string joined;
    joined.reserve(text.size() + (needs_slash ? 1 : 0) + name.size());
    joined += text;
    if (needs_slash) joined += '/';
    joined += name;
    return joined;
}

}  // namespace zavlin
