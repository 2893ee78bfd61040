#include "workflow/workspace_members.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "util/dir_handle.hpp"
#include "util/json_node.hpp"
#include "util/path_compare.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// The member of `object` named `key`; the last one when the key is repeated.
const JsonNode* member(const JsonNode& object, std::string_view key) {
    const JsonNode* found = nullptr;
    for (const auto& m : object.members())
        if (m.key == key) found = &m.value;
    return found;
}

void append_strings(const JsonNode& array, std::vector<std::string>& out) {
    for (const JsonNode& item : array.items())
        if (item.type() == JsonNode::Type::string) out.push_back(item.as_string());
}

bool is_folder(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when `relative`, joined to a project folder, stays inside it: not absolute, and not
// climbing above it through "..". A package.json comes with the project and may not name
// folders elsewhere on the machine as members.
bool stays_inside(std::string_view relative) {
    const fs::path normal = fs::path(relative).lexically_normal();
    return !normal.is_absolute() && (normal.empty() || *normal.begin() != "..");
}

}  // namespace

std::vector<std::string> workspace_patterns(std::string_view package_json) {
    std::vector<std::string> patterns;
    const auto doc = parse_json(package_json);
    if (!doc || doc->type() != JsonNode::Type::object) return patterns;
    const JsonNode* workspaces = member(*doc, "workspaces");
    if (workspaces == nullptr) return patterns;
    if (workspaces->type() == JsonNode::Type::array) {
        append_strings(*workspaces, patterns);
    } else if (workspaces->type() == JsonNode::Type::object) {
        const JsonNode* packages = member(*workspaces, "packages");
        if (packages != nullptr && packages->type() == JsonNode::Type::array)
            append_strings(*packages, patterns);
    }
    return patterns;
}

std::vector<fs::path> folders_matching(const fs::path& project, std::string_view pattern) {
    std::vector<fs::path> folders;
    // No folder name holds a NUL byte; the system calls would cut the path short at it.
    if (pattern.find('\0') != std::string_view::npos) return folders;
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos) {
        if (!stays_inside(pattern)) return folders;
        fs::path folder = project / pattern;
        if (is_folder(folder)) folders.push_back(std::move(folder));
        return folders;
    }
    const std::size_t slash_star = pattern.find("/*");
    std::string_view prefix =
        pattern.substr(0, slash_star != std::string_view::npos ? slash_star : star);
    while (prefix.ends_with('/')) prefix.remove_suffix(1);
    if (!stays_inside(prefix)) return folders;

    const fs::path dir = project / prefix;
    DirHandle listing = DirHandle::open(dir);
    if (!listing.valid()) return folders;
    const int fd = listing.fd();
    while (const dirent* entry = listing.next()) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode))
            folders.push_back(dir / name);
    }
    return folders;
}

std::vector<fs::path> workspace_members(const fs::path& project, std::string_view package_json) {
    std::vector<fs::path> members;
    for (const std::string& pattern : workspace_patterns(package_json)) {
        auto folders = folders_matching(project, pattern);
        members.insert(members.end(), std::make_move_iterator(folders.begin()),
                       std::make_move_iterator(folders.end()));
    }
    std::stable_sort(members.begin(), members.end(), PathLess{});
    members.erase(std::unique(members.begin(), members.end(),
                              [](const fs::path& a, const fs::path& b) { return same_path(a, b); }),
                  members.end());
    return members;
}

}  // namespace zavlin
