#pragma once
// The installed versions per kind as resolution sees them, and the context of a resolution.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/runtime_kind.hpp"
#include "model/semver.hpp"
#include "util/user_home.hpp"

namespace zavlin {

// One installed version as a release candidate: its version and its LTS codename.
struct IndexedVersion {
    Version version;
    std::optional<std::string> lts;
};

// Kind -> installed versions, newest first; kinds with nothing installed have no entry.
using InstalledIndex = std::map<RuntimeKind, std::vector<IndexedVersion>>;

// Kind -> the global default request text of config.json.
using DefaultVersions = std::map<RuntimeKind, std::string>;

// What resolving a folder's runtimes needs. The index is borrowed and must outlive the resolver.
// The user's home folder is looked up once here, for its real path (user_home_stop).
struct DirResolver {
    DirResolver(const std::filesystem::path& user_home, const InstalledIndex& installed,
                DefaultVersions default_versions)
        : stop(user_home_stop(user_home)),
          index(&installed),
          defaults(std::move(default_versions)) {}

    WalkStop stop;  // where the upward search of version files ends: the user's home folder
    const InstalledIndex* index;
    DefaultVersions defaults;
};

}  // namespace zavlin
