#pragma once
// The installed versions per kind as resolution sees them, and the context of a resolution.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/runtime_kind.hpp"
#include "model/semver.hpp"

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
struct DirResolver {
    DirResolver(std::filesystem::path stop, const InstalledIndex& installed, DefaultVersions default_versions)
        : stop_dir(std::move(stop)), index(&installed), defaults(std::move(default_versions)) {}

    std::filesystem::path stop_dir;  // where the upward search of version files ends
    const InstalledIndex* index;
    DefaultVersions defaults;
};

}  // namespace zavlin
