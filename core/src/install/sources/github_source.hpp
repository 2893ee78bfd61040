#pragma once
// The release sources of bun and deno: the releases of one GitHub repository, read through the
// releases API in up to three pages of 100, with one zip asset per platform and architecture.

#include <optional>
#include <string>
#include <string_view>

#include "install/sources/release_source.hpp"

namespace zavlin {

// The releases pages joined into one compact JSON array with sorted keys (what the cache
// stores). `api` is the API's base address; `repository` is "owner/name". Stops after a page
// of fewer than 100 releases, and after page 3.
Result<std::string> fetch_github_releases(const HttpAgent& agent, std::string_view api,
                                          std::string_view repository);

// The address of the first asset named exactly `name`; none for a release of another feed.
std::optional<std::string> find_asset_url(const RemoteRelease& release, std::string_view name);

// `file`.sha256sum if published, else the release's SHASUMS256.txt, else ChecksumMissing.
Result<ChecksumSource> github_checksum_source(const RemoteRelease& release, std::string_view file);

class GitHubReleaseSource final : public ReleaseSource {
public:
    // `kind` is bun or deno; `api` is the API's base address, without a final slash.
    GitHubReleaseSource(RuntimeKind kind, std::string api, std::string_view platform);

    RuntimeKind kind() const override { return m_kind; }
    Result<std::string> fetch_index(const HttpAgent& agent) const override;
    Result<std::vector<RemoteRelease>> parse_index(std::string_view text) const override;
    // The zip of the requested architecture (no fallback).
    Result<AssetPlan> plan_asset(const RemoteRelease& release, Arch arch) const override;
    // Requires the executable (bun or deno) at the top; adds the bunx link for bun. Returns ".".
    Result<std::string> finish_layout(const std::filesystem::path& dir,
                                      const RemoteRelease& release) const override;

    // "oven-sh/bun" or "denoland/deno".
    std::string_view repository() const;

private:
    RuntimeKind m_kind;
    std::string m_api;
    std::string m_platform;
};

}  // namespace zavlin
