#include "workflow/workspace_members.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "util/dir_handle.hpp"
#include "util/json_node.hpp"
#include "util/open_below.hpp"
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

// The folders on the way to a pattern's folder are opened to look names up in, the pattern's
// folder itself for listing; none through a link.
constexpr int k_way_flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int k_list_flags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;

// An error when failing to reach a pattern's folder with `error` is one of reading rather than of
// there being no such folder.
std::optional<IoError> read_error(int error) {
    if (is_nothing_there_error(error)) return std::nullopt;
    return IoError::from_errno(error);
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

MemberFolders folders_matching(int project_fd, const fs::path& project, std::string_view pattern) {
    std::vector<fs::path> folders;
    // No folder name holds a NUL byte; the system calls would cut the path short at it.
    if (pattern.find('\0') != std::string_view::npos) return folders;

    // A pattern without "*" names one folder: a member when it is one, its last name looked up
    // as the entries of a listed folder are (following a link).
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos) {
        if (!stays_inside(pattern)) return folders;
        std::string_view way = pattern;
        while (way.ends_with('/')) way.remove_suffix(1);
        const std::size_t slash = way.rfind('/');
        const std::string name(slash == std::string_view::npos ? way : way.substr(slash + 1));
        way = slash == std::string_view::npos ? std::string_view() : way.substr(0, slash);
        const FileDescriptor at = open_below(project_fd, way, k_way_flags, k_way_flags);
        struct stat st {};
        if (!at.valid() || ::fstatat(at.get(), name.empty() ? "." : name.c_str(), &st, 0) != 0) {
            if (auto error = read_error(errno)) return *error;
            return folders;
        }
        if (S_ISDIR(st.st_mode)) folders.push_back(project / pattern);
        return folders;
    }

    // A pattern with "*" lists the folder before it.
    const std::size_t slash_star = pattern.find("/*");
    std::string_view prefix =
        pattern.substr(0, slash_star != std::string_view::npos ? slash_star : star);
    while (prefix.ends_with('/')) prefix.remove_suffix(1);
    if (!stays_inside(prefix)) return folders;
    FileDescriptor folder = open_below(project_fd, prefix, k_way_flags, k_list_flags);
    if (!folder.valid()) {
        if (auto error = read_error(errno)) return *error;
        return folders;
    }
    DirHandle listing = DirHandle::adopt(std::move(folder));
    const fs::path dir = project / prefix;
    const int fd = listing.fd();
    while (const dirent* entry = listing.next()) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode))
            folders.push_back(dir / name);
    }
    if (errno != 0) return IoError::from_errno(errno);
    return folders;
}

MemberFolders workspace_members(int project_fd, const fs::path& project,
                                std::string_view package_json) {
    std::vector<fs::path> members;
    for (const std::string& pattern : workspace_patterns(package_json)) {
        auto folders = folders_matching(project_fd, project, pattern);
        if (!folders) return folders;
        members.insert(members.end(), std::make_move_iterator(folders->begin()),
                       std::make_move_iterator(folders->end()));
    }
    std::stable_sort(members.begin(), members.end(), PathLess{});
    members.erase(std::unique(members.begin(), members.end(),
                              [](const fs::path& a, const fs::path& b) { return same_path(a, b); }),
                  members.end());
    return members;
}

}  // namespace zavlin
