#pragma once
// The release source of node: the Node.js distribution site's index.json, one tarball per
// platform and architecture, and the release's SHASUMS256.txt.

#include <string>

#include "install/sources/release_source.hpp"

namespace zavlin {

class NodeDistSource final : public ReleaseSource {
public:
    // `base` is the release folder of the distribution site, without a final slash.
    NodeDistSource(std::string base, std::string_view platform);

    RuntimeKind kind() const override { return RuntimeKind::node; }
    // base/index.json.
    Result<std::string> fetch_index(const HttpAgent& agent) const override;
    Result<std::vector<RemoteRelease>> parse_index(std::string_view text) const override;
    // The tarball of the requested architecture; on darwin an arm64 request falls back to x64.
    Result<AssetPlan> plan_asset(const RemoteRelease& release, Arch arch) const override;
    // Requires bin/node; returns "bin".
    Result<std::string> finish_layout(const std::filesystem::path& dir,
                                      const RemoteRelease& release) const override;

private:
    std::string m_base;
    std::string m_platform;
};

}  // namespace zavlin
