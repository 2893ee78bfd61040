#include "install/entry_path.hpp"

#include <fmt/format.h>

#include "util/path_text.hpp"
#include "util/utf8.hpp"

namespace zavlin {
namespace {

// Splits at "/" and drops empty and "." components; ".." is kept for the caller to judge.
std::vector<std::string_view> components_of(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (!part.empty() && part != ".") parts.push_back(part);
    }
    return parts;
}

}  // namespace

std::optional<PathComponents> strip_entry_components(std::string_view entry_path, std::size_t n) {
    if (entry_path.empty() || entry_path.front() == '/') return std::nullopt;
    const auto parts = components_of(entry_path);
    for (std::string_view part : parts) {
        if (part == "..") return std::nullopt;
    }
    if (parts.size() <= n) return std::nullopt;
    return PathComponents(parts.begin() + static_cast<std::ptrdiff_t>(n), parts.end());
}

std::optional<std::filesystem::path> strip_components(std::string_view entry_path, std::size_t n) {
    auto components = strip_entry_components(entry_path, n);
    if (!components) return std::nullopt;
    return join_components({}, *components, components->size());
}

bool is_enclosed_name(std::string_view name) {
    if (!name.empty() && name.front() == '/') return false;
    std::size_t depth = 0;
    for (std::string_view part : components_of(name)) {
        if (part != "..") {
            ++depth;
        } else if (depth == 0) {
            return false;
        } else {
            --depth;
        }
    }
    return true;
}

bool is_contained_link_target(const PathComponents& link, std::string_view target) {
    return !link.empty() && is_contained_link_target(link.size() - 1, target);
}

bool is_contained_link_target(std::size_t depth, std::string_view target) {
    if (target.empty() || target.front() == '/') return false;
    // Parent folders of an entry are always real folders (nothing is written through a link),
    // so climbing from the link's own folder is exact. A ".." after a normal component could
    // climb out of whatever that component resolves to, which may be another link: refused.
    std::size_t climbs = 0;
    bool descended = false;
    for (std::string_view part : components_of(target)) {
        if (part != "..") {
            descended = true;
        } else if (descended || ++climbs > depth) {
            return false;
        }
    }
    return true;
}

std::filesystem::path join_components(const std::filesystem::path& destination,
                                      const PathComponents& components, std::size_t count) {
    std::filesystem::path path = destination;
    for (std::size_t i = 0; i < count && i < components.size(); ++i) path /= components[i];
    return path;
}

CoreError unsafe_entry_error(const std::filesystem::path& archive, std::string_view entry) {
    return archive_error(archive, fmt::format("entry {} has an unsafe path", utf8_lossy(entry)));
}

CoreError archive_error(const std::filesystem::path& archive, std::string message) {
    return CoreError::Archive{path_to_text(archive), std::move(message)};
}

}  // namespace zavlin
