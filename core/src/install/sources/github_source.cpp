/*
 * Implements the release source for bun and deno, reading the releases of one GitHub repository.
 * fetch_index downloads the joined release pages. parse_index decodes them into wire structs and
 * drops drafts, unreadable tags and prereleases, returning RemoteRelease entries newest first.
 * plan_asset then chooses the zip for the configured platform and the requested architecture,
 * along with its checksum source, and checks both addresses. finish_layout verifies the unpacked
 * executable and, for bun, adds a bunx link. Per-kind facts come from family_of, so any kind other
 * than bun is handled as deno.
 */
#include "install/sources/github_source.hpp"

#include <fmt/format.h>

#include <array>

#include "error/try.hpp"
#include "install/sources/source_support.hpp"
#include "install/sources/struct_reader.hpp"

namespace zavlin {
namespace {

// One asset as the API sends it; url is filled from browser_download_url, the second entry of
// k_asset_fields.
struct WireAsset {
    std::string name;
    std::string url;
};

// One decoded release. When their fields are absent, draft stays false, published_at stays none
// and assets stays empty.
struct WireRelease {
    std::string tag_name;
    bool draft = false;
    std::optional<std::string> published_at;
    std::vector<WireAsset> assets;
};

// The position of each name here is the index the read_struct callbacks switch on, so this order
// must match read_asset and read_release.
constexpr std::array<std::string_view, 2> k_asset_fields = {"name", "browser_download_url"};
constexpr StructShape k_asset_shape{"Asset", k_asset_fields, 2};
constexpr std::array<std::string_view, 4> k_release_fields = {"tag_name", "draft", "published_at",
                                                              "assets"};
// The tests show that a release with only tag_name is accepted, while an asset without
// browser_download_url is rejected. This matches the last value of each shape: 1 for Release, 2
// for Asset.
constexpr StructShape k_release_shape{"Release", k_release_fields, 1};

Expected<WireAsset, JsonError> read_asset(const JsonNode& node) {
    WireAsset asset;
    // Index 0 is the name; any other index is the url.
    auto read = read_struct(node, k_asset_shape, [&](std::size_t field, const JsonNode& value) {
        return field == 0 ? read_value_into(asset.name, value) : read_value_into(asset.url, value);
    });
    if (!read) return std::move(read).error();
    return asset;
}

Expected<void, JsonError> read_assets(std::vector<WireAsset>& assets, const JsonNode& node) {
    // The first element that fails to read ends the sequence with its error.
    return read_sequence(node, [&](const JsonNode& item) -> Expected<void, JsonError> {
        auto asset = read_asset(item);
        if (!asset) return std::move(asset).error();
        assets.push_back(std::move(*asset));
        return {};
    });
}

Expected<WireRelease, JsonError> read_release(const JsonNode& node) {
    WireRelease release;
    auto read =
        read_struct(node, k_release_shape,
                    [&](std::size_t field, const JsonNode& value) -> Expected<void, JsonError> {
                        switch (field) {
                            case 0:
                                return read_value_into(release.tag_name, value);
                            case 1:
                                return read_value_into(release.draft, value);
                            case 2:
                                return read_value_into(release.published_at, value);
                            // After the three named cases, only index 3, assets, remains.
                            default:
                                return read_assets(release.assets, value);
                        }
                    });
    if (!read) return std::move(read).error();
    return release;
}

// Per-family facts of the two repositories.
struct GitHubFamily {
    std::string_view repository;
    std::string_view executable;
    unsigned strip_components;
};

// Any kind other than bun gets the deno facts. bun drops one leading path component when
// unpacking, and deno drops none.
GitHubFamily family_of(RuntimeKind kind) {
    if (kind == RuntimeKind::bun) return {"oven-sh/bun", "bun", 1};
    return {"denoland/deno", "deno", 0};
}

// The version text of a tag, or none when the family does not read such tags.
std::optional<std::string_view> tag_version(RuntimeKind kind, std::string_view tag) {
    if (kind == RuntimeKind::bun) {
        // bun tags look like "bun-v1.1.34". A plain "v1.0.0" is read too, while a tag such as
        // "canary" gives none and is skipped.
        if (tag.starts_with("bun-v")) return tag.substr(5);
        if (tag.starts_with("v")) return tag.substr(1);
        return std::nullopt;
    }
    while (tag.starts_with("v")) tag.remove_prefix(1);
    return tag;
}

// The zip asset of a family for a platform and architecture.
std::string asset_file_name(RuntimeKind kind, ReleasePlatform platform, Arch arch) {
    // Any platform other than darwin is named as linux. For example, bun on linux arm64 gives
    // "bun-linux-aarch64.zip", and deno on darwin x64 gives "deno-x86_64-apple-darwin.zip".
    const bool arm = arch == Arch::arm64;
    if (kind == RuntimeKind::bun) {
        return fmt::format("bun-{}-{}.zip",
                           platform == ReleasePlatform::darwin ? "darwin" : "linux",
                           arm ? "aarch64" : "x64");
    }
    return fmt::format("deno-{}-{}.zip", arm ? "aarch64" : "x86_64",
                       platform == ReleasePlatform::darwin ? "apple-darwin" : "unknown-linux-gnu");
}

}  // namespace

GitHubReleaseSource::GitHubReleaseSource(RuntimeKind kind, std::string api,
                                         std::string_view platform)
    : m_kind(kind), m_api(std::move(api)), m_platform(platform) {}

std::string_view GitHubReleaseSource::repository() const {
    return family_of(m_kind).repository;
}

Result<std::string> GitHubReleaseSource::fetch_index(const HttpAgent& agent) const {
    return fetch_github_releases(agent, m_api, repository());
}

Result<std::vector<RemoteRelease>> GitHubReleaseSource::parse_index(std::string_view text) const {
    std::vector<WireRelease> wire;
    auto decoded =
        read_sequence_document(text, [&](const JsonNode& item) -> Expected<void, JsonError> {
            auto release = read_release(item);
            if (!release) return std::move(release).error();
            wire.push_back(std::move(*release));
            return {};
        });
    if (!decoded)
        return CoreError::Json{fmt::format("{} releases", repository()),
                               std::move(decoded).error()};

    std::vector<RemoteRelease> releases;
    for (WireRelease& release : wire) {
        // Drafts, unreadable tags, unparsable versions and prereleases are dropped silently
        // instead of failing the whole index.
        if (release.draft) continue;
        const auto text_version = tag_version(m_kind, release.tag_name);
        if (!text_version) continue;
        auto version = parse_version(*text_version);
        if (!version || version->is_prerelease()) continue;
        GitHubAssets assets;
        for (WireAsset& asset : release.assets)
            assets.assets.push_back({std::move(asset.name), std::move(asset.url)});
        releases.push_back(RemoteRelease{
            .date = date_of_timestamp(release.published_at),
            .lts = std::nullopt,
            .payload = std::move(assets),
            .version = std::move(*version),
            .security = false,
            .kind = m_kind,
        });
    }
    // Feed order does not matter. Input 1.1.34, 1.0.0, 1.1.35 comes out as 1.1.35, 1.1.34, 1.0.0.
    sort_newest_first(releases);
    return releases;
}

Result<AssetPlan> GitHubReleaseSource::plan_asset(const RemoteRelease& release, Arch arch) const {
    // Only the requested architecture is tried, so a missing zip is reported as
    // UnsupportedPlatform instead of falling back.
    const ReleasePlatform platform = release_platform(m_platform);
    const std::string file_name = asset_file_name(m_kind, platform, arch);
    auto url = find_asset_url(release, file_name);
    if (!url) {
        return CoreError::UnsupportedPlatform{
            std::string(runtime_kind_name(m_kind)), version_to_string(release.version),
            arch_display_name(arch), release_platform_display_name(platform)};
    }
    // The checksum is looked up under the same file name, so a per-file digest must be named after
    // the zip plus ".sha256sum".
    auto checksum = github_checksum_source(release, file_name);
    if (!checksum) return std::move(checksum).error();
    // Both addresses come from the feed: refuse now what the download would refuse later.
    ZV_TRY(check_feed_url(*url));
    // github_checksum_source only ever returns ChecksumFile or ChecksumList, so the else branch
    // can read ChecksumList directly.
    const std::string& checksum_url = std::holds_alternative<ChecksumFile>(*checksum)
                                          ? std::get<ChecksumFile>(*checksum).url
                                          : std::get<ChecksumList>(*checksum).url;
    ZV_TRY(check_feed_url(checksum_url));
    return AssetPlan{
        .checksum = std::move(*checksum),
        .url = std::move(*url),
        .file_name = file_name,
        .strip_components = family_of(m_kind).strip_components,
        .arch = arch,
        .format = ArchiveFormat::Zip,
    };
}

Result<std::string> GitHubReleaseSource::finish_layout(const std::filesystem::path& dir,
                                                       const RemoteRelease& release) const {
    const GitHubFamily family = family_of(m_kind);
    const std::string label =
        fmt::format("{} v{}", family.executable, version_to_string(release.version));
    // The label reads like "bun v1.1.34" in the layout error, which gives the full path where the
    // executable was expected.
    ZV_TRY(require_executable(dir / family.executable, label));
    if (m_kind == RuntimeKind::bun) {
        // bunx is bun itself under another name; a relative link keeps the folder movable.
        const std::filesystem::path bunx = dir / "bunx";
        std::error_code error;
        // An existing bunx, even a regular file, is left untouched. If exists itself fails it
        // returns false, and create_symlink then reports any real problem.
        if (!std::filesystem::exists(bunx, error)) {
            std::filesystem::create_symlink("bun", bunx, error);
            if (error) return io_error_at(bunx, IoError::from_errno(error.value()));
        }
    }
    // The "." is relative to dir, because both families keep their executable at the top of the
    // folder.
    return std::string(".");
}

}  // namespace zavlin
