/*
 * Looks up release assets by exact name and decides where the expected SHA-256 digest of a file
 * comes from.
 */
#include <fmt/format.h>

#include "install/sources/github_source.hpp"

namespace zavlin {

std::optional<std::string> find_asset_url(const RemoteRelease& release, std::string_view name) {
    // A release from another feed carries a different payload, so get_if yields null and no asset
    // is found.
    const auto* assets = std::get_if<GitHubAssets>(&release.payload);
    if (assets == nullptr) return std::nullopt;
    for (const GitHubAsset& asset : assets->assets)
        if (asset.name == name) return asset.url;
    return std::nullopt;
}

Result<ChecksumSource> github_checksum_source(const RemoteRelease& release, std::string_view file) {
    // A per-file digest is preferred over the release-wide list.
    if (auto url = find_asset_url(release, fmt::format("{}.sha256sum", file)))
        return ChecksumSource{ChecksumFile{std::move(*url), std::string(file)}};
    if (auto url = find_asset_url(release, "SHASUMS256.txt"))
        return ChecksumSource{ChecksumList{std::move(*url), std::string(file)}};
    // When neither checksum asset exists, planning stops. The message names the release, e.g. "the
    // bun v1.1.34 release assets".
    return CoreError::ChecksumMissing{
        std::string(file), fmt::format("the {} v{} release assets", runtime_kind_name(release.kind),
                                       version_to_string(release.version))};
}

}  // namespace zavlin
