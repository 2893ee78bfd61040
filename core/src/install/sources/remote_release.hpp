#pragma once
// RemoteRelease: one upstream release as every release feed returns it.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/runtime_kind.hpp"
#include "model/semver.hpp"

namespace zavlin {

// The file keys the Node.js index lists for a release (for example "osx-arm64-tar").
struct NodeFiles {
    std::vector<std::string> files;
    bool operator==(const NodeFiles&) const = default;
};

// One downloadable asset of a GitHub release.
struct GitHubAsset {
    std::string name;
    std::string url;  // browser_download_url
    bool operator==(const GitHubAsset&) const = default;
};

// The assets of a GitHub release, in feed order.
struct GitHubAssets {
    std::vector<GitHubAsset> assets;
    bool operator==(const GitHubAssets&) const = default;
};

// The tarball of an npm package version and its checksum text: an integrity value
// ("sha512-<base64>") or "sha1-hex-<hex>" when the registry gives only a SHA-1.
struct NpmDist {
    std::string tarball;
    std::optional<std::string> checksum;
    bool operator==(const NpmDist&) const = default;
};

using ReleasePayload = std::variant<NodeFiles, GitHubAssets, NpmDist>;

struct RemoteRelease {
    std::optional<std::string> date;  // "YYYY-MM-DD" as the feed gives it
    std::optional<std::string> lts;   // LTS codename (node only)
    ReleasePayload payload;
    Version version;
    bool security = false;  // marked as a security release (node only)
    RuntimeKind kind = RuntimeKind::node;
    bool operator==(const RemoteRelease&) const = default;
};

// Sorts by version, newest first; releases of equal version keep their order.
void sort_newest_first(std::vector<RemoteRelease>& releases);

}  // namespace zavlin
