/*
 * Reads an npm registry package document into releases and plans the tarball download for one of
 * them. decode_json_document fills Packument, PackumentVersion and Dist through the JsonRecord
 * specializations, which pair JSON names with members. parse_index walks the version keys and
 * skips any that do not parse or that lack `dist`. For the rest it takes the integrity value, or
 * else a value built from shasum, and the date from `time`, then sorts newest first. plan_asset
 * requires an NpmDist payload with a checksum and a tarball address that check_feed_url accepts.
 */
#include "install/sources/npm_source.hpp"

#include <fmt/format.h>

#include <map>

#include "error/try.hpp"
#include "http/fetch.hpp"
#include "install/sources/source_support.hpp"
#include "model/json_document.hpp"

namespace zavlin {
namespace {

// tarball is required, and decoding fails with "missing field `tarball`" without it. integrity and
// shasum may be absent.
struct Dist {
    std::string tarball;
    std::optional<std::string> integrity;
    std::optional<std::string> shasum;
};

struct PackumentVersion {
    // Absent for entries without `dist`; parse_index skips those versions.
    std::optional<Dist> dist;
};

struct Packument {
    // Keyed by the registry's version text, which may not be a version at all, for example
    // "latest-build".
    std::map<std::string, PackumentVersion> versions;
    // Holds publish times by version, plus other keys such as "created" that only matter if they
    // match a version.
    std::map<std::string, std::string> time;
};

}  // namespace

template <>
struct JsonRecord<Dist> {
    static constexpr std::string_view name = "Dist";
    static constexpr auto fields =
        std::tuple{json_field("tarball", &Dist::tarball), json_field("integrity", &Dist::integrity),
                   json_field("shasum", &Dist::shasum)};
};

template <>
struct JsonRecord<PackumentVersion> {
    static constexpr std::string_view name = "PackumentVersion";
    static constexpr auto fields = std::tuple{json_field("dist", &PackumentVersion::dist)};
};

template <>
struct JsonRecord<Packument> {
    static constexpr std::string_view name = "Packument";
    // A document without `time` decodes with an empty map, so every date becomes nullopt.
    static constexpr auto fields = std::tuple{json_field("versions", &Packument::versions),
                                              json_field_or_default("time", &Packument::time)};
};

NpmRegistrySource::NpmRegistrySource(std::string registry, std::string package, RuntimeKind kind)
    : m_registry(std::move(registry)), m_package(std::move(package)), m_kind(kind) {}

std::string NpmRegistrySource::packument_url() const {
    // The registry base followed by "/pnpm" or "/yarn". The ChecksumMissing error also quotes it.
    return fmt::format("{}/{}", m_registry, m_package);
}

Result<std::string> NpmRegistrySource::fetch_index(const HttpAgent& agent) const {
    // A full package document lists every version ever published; the registry's documents for
    // pnpm and yarn run to tens of megabytes, past the limit that suits other feeds.
    constexpr std::size_t k_packument_limit = 256u << 20;
    return fetch_text(agent, packument_url(), k_packument_limit);
}

Result<std::vector<RemoteRelease>> NpmRegistrySource::parse_index(std::string_view text) const {
    // The label makes errors read "could not parse <package> packument: ...".
    auto packument = decode_json_document<Packument>(text, fmt::format("{} packument", m_package));
    if (!packument) return std::move(packument).error();

    std::vector<RemoteRelease> releases;
    for (auto& [key, entry] : packument->versions) {
        auto version = parse_version(key);
        // Both non-version keys and versions without dist are dropped rather than failing the
        // document.
        if (!version || !entry.dist) continue;
        std::optional<std::string> checksum = std::move(entry.dist->integrity);
        // integrity wins when both are present. A shasum of "0123abcd" alone gives
        // "sha1-hex-0123abcd". With neither, the release is kept with no checksum, and plan_asset
        // refuses it.
        if (!checksum && entry.dist->shasum) checksum = "sha1-hex-" + *entry.dist->shasum;
        std::optional<std::string> stamp;
        if (auto found = packument->time.find(key); found != packument->time.end())
            stamp = found->second;
        releases.push_back(RemoteRelease{
            .date = date_of_timestamp(stamp),
            .lts = std::nullopt,
            .payload = NpmDist{std::move(entry.dist->tarball), std::move(checksum)},
            .version = std::move(*version),
            .security = false,
            .kind = m_kind,
        });
    }
    sort_newest_first(releases);
    return releases;
}

Result<AssetPlan> NpmRegistrySource::plan_asset(const RemoteRelease& release, Arch arch) const {
    const std::string version = version_to_string(release.version);
    const auto* dist = std::get_if<NpmDist>(&release.payload);
    // A release from another source has no tarball to plan, which is treated as a configuration
    // error.
    if (dist == nullptr)
        return config_error(fmt::format("{} v{} has no npm tarball recorded", m_package, version));
    if (!dist->checksum)
        return CoreError::ChecksumMissing{fmt::format("{}@{}", m_package, version),
                                          packument_url()};
    // The tarball address comes from the registry's document: refuse now what the download
    // would refuse later.
    ZV_TRY(check_feed_url(dist->tarball));
    return AssetPlan{
        .checksum = Integrity{*dist->checksum},
        .url = dist->tarball,
        .file_name = fmt::format("{}-{}.tgz", m_package, version),
        .strip_components = 1,
        .arch = arch,
        .format = ArchiveFormat::TarGz,
    };
}

}  // namespace zavlin
