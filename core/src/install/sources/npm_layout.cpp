// The layout step of pnpm and yarn: link the executables that package.json names in `bin`.

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>

#include "install/sources/npm_source.hpp"
#include "util/json_node.hpp"
#include "util/path_compare.hpp"
#include "util/read_file.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view k_no_bin = "package.json has no usable `bin` field";
constexpr std::string_view k_none_present =
    "none of the executables named in `bin` are present in the tarball";

// The (name, relative path) pairs of `bin`, sorted by name; none when `bin` is unusable.
std::optional<std::map<std::string, std::string>> bin_entries(std::string_view manifest,
                                                              std::string_view package) {
    auto root = parse_json(manifest);
    if (!root || root->type() != JsonNode::Type::object) return std::nullopt;
    const JsonNode* bin = nullptr;
    for (const JsonNode::Member& member : root->members())
        if (member.key == "bin") bin = &member.value;  // the last of repeated keys counts
    if (bin == nullptr) return std::nullopt;
    std::map<std::string, std::string> entries;
    if (bin->type() == JsonNode::Type::string) {
        entries.emplace(std::string(package), bin->as_string());
    } else if (bin->type() == JsonNode::Type::object) {
        for (const JsonNode::Member& member : bin->members())
            if (member.value.type() == JsonNode::Type::string)
                entries.insert_or_assign(member.key, member.value.as_string());
    }
    if (entries.empty()) return std::nullopt;
    return entries;
}

// A link name must stay a single entry of the links folder.
bool plain_file_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// A relative path that never climbs above the folder it starts from.
bool stays_below(const fs::path& path) {
    if (path.empty() || path.has_root_path()) return false;
    int depth = 0;
    for (const fs::path& part : path) {
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (part != "." && !part.empty()) {
            ++depth;
        }
    }
    return true;
}

// Whether `target`, with every link resolved, is a file inside `dir`. The package is downloaded
// data: its `bin` must not make us touch anything outside the version folder.
bool resolves_inside(const fs::path& target, const fs::path& dir) {
    std::error_code error;
    const fs::path real_target = fs::canonical(target, error);
    if (error) return false;
    const fs::path real_dir = fs::canonical(dir, error);
    if (error) return false;
    return path_is_strictly_below(real_target, real_dir);
}

}  // namespace

Result<std::string> NpmRegistrySource::finish_layout(const fs::path& dir,
                                                     const RemoteRelease& release) const {
    const std::string label = fmt::format("{} v{}", m_package, version_to_string(release.version));

    // The package's manifest and its `bin` entries.
    const fs::path manifest_path = dir / "package.json";
    auto manifest = read_file_if_exists(manifest_path);
    if (!manifest) return io_error_at(manifest_path, std::move(manifest).error());
    if (!*manifest) return io_error_at(manifest_path, IoError::from_errno(ENOENT));
    const auto entries = bin_entries(**manifest, m_package);
    if (!entries) return CoreError::ArchiveLayout{label, std::string(k_no_bin)};

    // The links folder.
    const fs::path links = dir / k_npm_bin_dir;
    std::error_code error;
    fs::create_directories(links, error);
    if (error) return io_error_at(links, IoError::from_errno(error.value()));

    // One executable and one relative link per entry whose file is present.
    std::size_t linked = 0;
    for (const auto& [name, relative] : *entries) {
        const fs::path relative_path(relative);
        if (!plain_file_name(name) || !stays_below(relative_path)) continue;
        const fs::path target = dir / relative_path;
        if (!fs::is_regular_file(target, error) || !resolves_inside(target, dir)) continue;

        struct stat info {};
        if (::stat(target.c_str(), &info) != 0) return io_error_at_errno(target);
        if (::chmod(target.c_str(), 0755) != 0) return io_error_at_errno(target);

        const fs::path link = links / name;
        fs::remove(link, error);
        fs::create_symlink(fs::path("..") / relative_path, link, error);
        if (error) return io_error_at(link, IoError::from_errno(error.value()));
        ++linked;
    }
    if (linked == 0) return CoreError::ArchiveLayout{label, std::string(k_none_present)};
    return std::string(k_npm_bin_dir);
}

}  // namespace zavlin
