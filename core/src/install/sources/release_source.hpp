#pragma once
// ReleaseSource: the feed of one runtime family (listing, selection, download plan and the
// layout check after unpacking), and the factory that picks a family's source.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "error/core_error.hpp"
#include "http/agent.hpp"
#include "http/endpoints.hpp"
#include "install/sources/asset_plan.hpp"
#include "install/sources/remote_release.hpp"
#include "model/platform.hpp"
#include "model/runtime_kind.hpp"
#include "model/version_spec.hpp"

namespace zavlin {

class ReleaseSource {
public:
    virtual ~ReleaseSource() = default;

    // The family this source lists.
    virtual RuntimeKind kind() const = 0;
    // The raw index text, exactly what the release-index cache stores; HTTP errors as fetched.
    virtual Result<std::string> fetch_index(const HttpAgent& agent) const = 0;
    // The releases of an index text, newest first; CoreError::Json naming the feed.
    virtual Result<std::vector<RemoteRelease>> parse_index(std::string_view text) const = 0;
    // fetch_index then parse_index, without the cache.
    Result<std::vector<RemoteRelease>> list_releases(const HttpAgent& agent) const;
    // The release `spec` picks; CoreError::NoMatchingRelease when none does.
    Result<RemoteRelease> select(const std::vector<RemoteRelease>& releases,
                                 const VersionSpec& spec) const;
    // The archive to download for `release` on a build for `arch` (UnsupportedPlatform,
    // ChecksumMissing or Config on failure).
    virtual Result<AssetPlan> plan_asset(const RemoteRelease& release, Arch arch) const = 0;
    // Checks (and for bun, pnpm and yarn completes) the unpacked version folder `dir`; returns
    // the folder of executables relative to it ("bin", "." or ".zavlin-bin").
    virtual Result<std::string> finish_layout(const std::filesystem::path& dir,
                                              const RemoteRelease& release) const = 0;
    // select, then plan_asset; rosetta is set when `arch` is arm64 and the plan is x64.
    Result<ResolvedRelease> resolve(const std::vector<RemoteRelease>& releases,
                                    const VersionSpec& spec, Arch arch) const;
};

// The source of `kind` with its base address from `endpoints`, choosing archives for
// `platform` ("darwin" or "linux"). Cannot fail.
std::unique_ptr<ReleaseSource> release_source(RuntimeKind kind, const ServiceEndpoints& endpoints,
                                              std::string_view platform = k_build_platform);
}  // namespace zavlin
