/*
 * Turns the Node.js distribution index into installable releases and plans the download for one of
 * them. fetch_index returns the text of base/index.json. parse_index decodes each array element
 * through read_entry into an IndexEntry, drops entries whose version will not parse, and sorts the
 * rest newest first. plan_asset walks the candidate builds for the platform and picks the first
 * whose file key is listed in the release's NodeFiles payload; it then derives the tarball address
 * and the SHASUMS256.txt checksum list from m_base. finish_layout only checks that bin/node is
 * present as an executable.
 */
#include "install/sources/node_source.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "http/fetch.hpp"
#include "install/sources/source_support.hpp"
#include "install/sources/struct_reader.hpp"

namespace zavlin {
namespace {

// Used as the label of every parse error from parse_index, so messages begin "could not parse
// nodejs.org dist index: ".
constexpr std::string_view k_index_label = "nodejs.org dist index";

// One element of index.json, as far as it is read.
struct IndexEntry {
    // Kept as written in the index, leading 'v' included; parse_index strips it before parsing.
    std::string version;
    // A null or absent date stays nullopt, as the tests check.
    std::optional<std::string> date;
    std::optional<std::string> lts;
    // An absent `security` leaves false.
    bool security = false;
    // Build keys such as "linux-x64" or "osx-arm64-tar"; plan_asset compares them with file_key.
    std::vector<std::string> files;
};

// The order here fixes the field index that read_struct hands to the switch in read_entry. An
// entry written as an array is also read by position in this order.
constexpr std::array<std::string_view, 5> k_entry_fields = {"version", "date", "lts", "security",
                                                            "files"};
// The shape's name "IndexEntry" appears in decode errors such as "expected struct IndexEntry".
constexpr StructShape k_entry_shape{"IndexEntry", k_entry_fields, 1};

// `lts` is false or a codename (true, oddly, also means none).
Expected<std::optional<std::string>, JsonError> read_lts(const JsonNode& node) {
    // Any boolean means no codename, so false and true give the same result.
    if (node.type() == JsonNode::Type::boolean) return std::optional<std::string>();
    if (node.type() == JsonNode::Type::string) return std::optional<std::string>(node.as_string());
    // null, numbers and every other type fail with this message.
    return node.error("data did not match any variant of untagged enum LtsField");
}

// read_struct calls the lambda once per field present, passing the index from k_entry_fields. The
// first error it returns aborts the read; otherwise the filled entry is returned.
Expected<IndexEntry, JsonError> read_entry(const JsonNode& node) {
    IndexEntry entry;
    auto read =
        read_struct(node, k_entry_shape,
                    [&](std::size_t field, const JsonNode& value) -> Expected<void, JsonError> {
                        // Cases 0 to 3 follow k_entry_fields. default covers index 4, `files`.
                        switch (field) {
                            case 0:
                                return read_value_into(entry.version, value);
                            case 1:
                                return read_value_into(entry.date, value);
                            case 2: {
                                auto lts = read_lts(value);
                                if (!lts) return std::move(lts).error();
                                entry.lts = std::move(*lts);
                                return {};
                            }
                            case 3:
                                return read_value_into(entry.security, value);
                            default:
                                return read_value_into(entry.files, value);
                        }
                    });
    if (!read) return std::move(read).error();
    return entry;
}

// Every architecture other than arm64 maps to the x64 build name.
std::string_view build_name(Arch arch) {
    return arch == Arch::arm64 ? "arm64" : "x64";
}

// darwin with arm64 gives "osx-arm64-tar", and linux with x64 gives "linux-x64". Any platform
// other than darwin gets the linux form.
std::string file_key(ReleasePlatform platform, Arch arch) {
    if (platform == ReleasePlatform::darwin) return fmt::format("osx-{}-tar", build_name(arch));
    return fmt::format("linux-{}", build_name(arch));
}

// The builds an install may use, best first: on macOS an arm64 machine also runs x64 builds
// (under Rosetta 2); Linux has no such fallback.
std::vector<Arch> candidate_builds(ReleasePlatform platform, Arch requested) {
    if (platform == ReleasePlatform::darwin && requested == Arch::arm64)
        return {Arch::arm64, Arch::x64};
    return {requested};
}

}  // namespace

NodeDistSource::NodeDistSource(std::string base, std::string_view platform)
    : m_base(std::move(base)), m_platform(platform) {}

Result<std::string> NodeDistSource::fetch_index(const HttpAgent& agent) const {
    return fetch_text(agent, fmt::format("{}/index.json", m_base));
}

Result<std::vector<RemoteRelease>> NodeDistSource::parse_index(std::string_view text) const {
    std::vector<IndexEntry> entries;
    auto decoded =
        read_sequence_document(text, [&](const JsonNode& item) -> Expected<void, JsonError> {
            auto entry = read_entry(item);
            if (!entry) return std::move(entry).error();
            entries.push_back(std::move(*entry));
            return {};
        });
    if (!decoded) return CoreError::Json{std::string(k_index_label), std::move(decoded).error()};

    std::vector<RemoteRelease> releases;
    releases.reserve(entries.size());
    for (IndexEntry& entry : entries) {
        // A view into entry.version. This is safe because the loop moves only date, lts and files,
        // never version.
        std::string_view text_version = entry.version;
        while (!text_version.empty() && text_version.front() == 'v') text_version.remove_prefix(1);
        auto version = parse_version(text_version);
        // Entries such as "not-a-version" are skipped silently rather than failing the whole
        // index.
        if (!version) continue;
        releases.push_back(RemoteRelease{
            .date = std::move(entry.date),
            .lts = std::move(entry.lts),
            .payload = NodeFiles{std::move(entry.files)},
            .version = std::move(*version),
            .security = entry.security,
            .kind = RuntimeKind::node,
        });
    }
    // The returned vector's order is what callers select from, so it must be newest first.
    sort_newest_first(releases);
    return releases;
}

Result<AssetPlan> NodeDistSource::plan_asset(const RemoteRelease& release, Arch arch) const {
    const ReleasePlatform platform = release_platform(m_platform);
    // nullptr when the payload is not NodeFiles. Every candidate is then skipped and the
    // UnsupportedPlatform error is returned.
    const auto* files = std::get_if<NodeFiles>(&release.payload);
    const std::string version = version_to_string(release.version);
    // For darwin with arm64, arm64 is tried first and x64 second. The plan's `arch` records the
    // build that was chosen, which is how an x64 plan for an arm64 request shows the fallback.
    for (const Arch build : candidate_builds(platform, arch)) {
        const std::string key = file_key(platform, build);
        if (files == nullptr ||
            std::find(files->files.begin(), files->files.end(), key) == files->files.end())
            continue;
        // The index key says "osx" but the file name says "darwin". For example, version 22.11.0
        // on darwin with arm64 gives "node-v22.11.0-darwin-arm64.tar.gz".
        const std::string file_name = fmt::format(
            "node-v{}-{}-{}.tar.gz", version,
            platform == ReleasePlatform::darwin ? "darwin" : "linux", build_name(build));
        // The checksum is the line for file_name in the version's SHASUMS256.txt. strip_components
        // 1 drops the archive's top folder, which leaves bin/node directly under the install
        // folder, where finish_layout expects it.
        return AssetPlan{
            .checksum =
                ChecksumList{fmt::format("{}/v{}/SHASUMS256.txt", m_base, version), file_name},
            .url = fmt::format("{}/v{}/{}", m_base, version, file_name),
            .file_name = file_name,
            .strip_components = 1,
            .arch = build,
            .format = ArchiveFormat::TarGz,
        };
    }
    // Reports the requested architecture, not the fallback. The tests check that text, for example
    // "does not ship a macOS arm64 build".
    return CoreError::UnsupportedPlatform{"node", version, arch_display_name(arch),
                                          release_platform_display_name(platform)};
}

Result<std::string> NodeDistSource::finish_layout(const std::filesystem::path& dir,
                                                  const RemoteRelease& release) const {
    auto found = require_executable(dir / "bin" / "node",
                                    fmt::format("node v{}", version_to_string(release.version)));
    if (!found) return std::move(found).error();
    // The executables folder, relative to dir.
    return std::string("bin");
}

}  // namespace zavlin
