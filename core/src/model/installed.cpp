/*
 * Reads and lists the runtime versions installed under the home's runtimes folder. Each version
 * folder is found by parsing its name, its metadata JSON is decoded when present and valid, and
 * its bin folder is taken from the metadata only when that stays inside the version folder.
 * Per-kind listings are sorted newest first and joined over all kinds. The joined list is then
 * sized on disk by a tree walk, reduced to an index of versions and LTS names, or matched against
 * a version spec. The JSON codecs give LtsLabel and RuntimeMetadata their stored form.
 */
#include "model/installed.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "model/home.hpp"
#include "model/json_document.hpp"
#include "model/release_match.hpp"
#include "model/runtime_kind_json.hpp"
#include "model/semver_json.hpp"
#include "model/text_file.hpp"
#include "util/folder_tree.hpp"
#include "util/path_text.hpp"

namespace zavlin {
namespace fs = std::filesystem;

// "no", or {"named": "<codename>"}.
template <>
struct JsonCodec<LtsLabel> {
    static Expected<LtsLabel, JsonError> read(const JsonNode& node) {
        // A string is accepted only as "no"; any other string is reported as an unknown variant.
        if (node.type() == JsonNode::Type::string) {
            if (node.as_string() == "no") return LtsLabel{};
            return node.error("unknown variant `" + node.as_string() +
                              "`, expected `no` or `named`");
        }
        // An object must have exactly one member, and it must be "named"; an object with extra
        // members is rejected.
        if (node.type() == JsonNode::Type::object && node.members().size() == 1 &&
            node.members()[0].key == "named") {
            auto name = JsonCodec<std::string>::read(node.members()[0].value);
            if (!name) return std::move(name).error();
            return LtsLabel{std::move(*name)};
        }
        return json_detail::invalid_type(node, "`no` or {\"named\": <codename>}");
    }
    static nlohmann::ordered_json write(const LtsLabel& value) {
        // Writes the same two forms that read accepts, so a written label reads back equal.
        if (!value.named) return "no";
        return nlohmann::ordered_json{{"named", *value.named}};
    }
};

template <>
struct JsonRecord<RuntimeMetadata> {
    static constexpr std::string_view name = "RuntimeMetadata";
    static constexpr auto fields = std::tuple{
        json_field("kind", &RuntimeMetadata::kind),
        json_field("version", &RuntimeMetadata::version),
        json_field("arch", &RuntimeMetadata::arch),
        json_field_or_default("rosetta", &RuntimeMetadata::rosetta),
        json_field("lts", &RuntimeMetadata::lts),
        json_field("source_url", &RuntimeMetadata::source_url),
        json_field("sha256", &RuntimeMetadata::sha256),
        json_field("installed_at", &RuntimeMetadata::installed_at),
        json_field("bin_dir", &RuntimeMetadata::bin_dir),
    };
};

namespace {

// A bin_dir names a folder inside the version folder only when it is relative and never climbs.
bool bin_dir_is_contained(const fs::path& bin_dir) {
    // Any root is rejected, and so is any `..` part, even where it stays inside: "a/../b" fails as
    // well as "../x".
    if (bin_dir.is_absolute() || bin_dir.has_root_name()) return false;
    for (const fs::path& part : bin_dir)
        if (part == "..") return false;
    return true;
}

}  // namespace

Result<std::string> encode_runtime_metadata(const RuntimeMetadata& metadata) {
    return encode_json_document(metadata, k_metadata_file_name);
}

std::optional<RuntimeMetadata> decode_runtime_metadata(std::string_view text) {
    auto decoded = read_json<RuntimeMetadata>(text);
    // A decode failure drops the metadata instead of failing, so the version still lists, just
    // without it.
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
}

Result<std::optional<InstalledRuntime>> read_installed_version(const fs::path& home,
                                                               RuntimeKind kind,
                                                               const Version& version) {
    const fs::path dir = version_dir(home, kind, version_to_string(version));
    std::error_code ec;
    // A missing version folder, or one that cannot be checked, means not installed rather than an
    // error.
    if (!fs::is_directory(dir, ec)) return std::optional<InstalledRuntime>();

    const fs::path meta_path = dir / k_metadata_file_name;
    // A missing metadata file is not an error; any other read failure is returned.
    auto text = read_text_file_if_exists(meta_path);
    if (!text) return std::move(text).error();
    std::optional<RuntimeMetadata> metadata;
    if (*text) metadata = decode_runtime_metadata(**text);
    // A bin_dir that is absolute or climbs out would name a folder outside the version; the
    // conventional folder is used instead.
    fs::path bin = dir / "bin";
    // A bin_dir such as "/usr/bin" or "../x" falls back to <version folder>/bin, as does missing
    // or undecodable metadata.
    if (metadata && bin_dir_is_contained(metadata->bin_dir)) bin = dir / metadata->bin_dir;
    return std::optional<InstalledRuntime>(
        InstalledRuntime{std::nullopt, dir, bin, std::move(metadata), version, kind});
}

Result<std::vector<InstalledRuntime>> list_installed(const fs::path& home, RuntimeKind kind) {
    const fs::path folder = kind_dir(home, kind);
    std::vector<InstalledRuntime> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A kind with no folder has nothing installed, which gives an empty list.
    if (ec == std::errc::no_such_file_or_directory) return out;
    if (ec) return io_error_at(folder, IoError{ec, {}});
    // An error while advancing is kept in `ec` and reported after the loop.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = path_to_text(it->path().filename());
        // Hidden names and names that are not versions are ignored.
        if (name.starts_with('.')) continue;
        const auto version = parse_version(name);
        if (!version) continue;
        // A version folder that turns out not to be a folder is dropped; a metadata read error
        // aborts the whole listing.
        auto record = read_installed_version(home, kind, *version);
        if (!record) return std::move(record).error();
        if (*record) out.push_back(std::move(**record));
    }
    if (ec) return io_error_at(folder, IoError{ec, {}});
    // Newest first, e.g. 20.11.0 before 18.20.0; stable_sort keeps the directory order among equal
    // versions.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.version > b.version; });
    return out;
}

Result<std::vector<InstalledRuntime>> list_all_installed(const fs::path& home) {
    std::vector<InstalledRuntime> all;
    for (RuntimeKind kind : k_all_kinds) {
        auto listed = list_installed(home, kind);
        if (!listed) return std::move(listed).error();
        // Kinds follow k_all_kinds order, and each keeps its newest-first order.
        std::move(listed->begin(), listed->end(), std::back_inserter(all));
    }
    return all;
}

Result<std::vector<InstalledRuntime>> list_installed_with_sizes(const fs::path& home) {
    auto all = list_all_installed(home);
    if (!all) return all;
    for (InstalledRuntime& runtime : *all) {
        // The first folder that cannot be measured aborts the whole listing.
        auto size = directory_size(runtime.dir);
        if (!size) return std::move(size).error();
        runtime.disk_bytes = *size;
    }
    return all;
}

Result<InstalledIndex> build_installed_index(const fs::path& home) {
    auto all = list_all_installed(home);
    if (!all) return std::move(all).error();
    return installed_index(*all);
}

InstalledIndex installed_index(const std::vector<InstalledRuntime>& installed) {
    InstalledIndex index;
    for (const InstalledRuntime& runtime : installed) {
        std::optional<std::string> lts;
        // The LTS name comes only from metadata, so a version without metadata has none.
        if (runtime.metadata) lts = runtime.metadata->lts.named;
        index[runtime.kind].push_back({runtime.version, std::move(lts)});
    }
    return index;
}

namespace {

// Adds up the apparent size of everything that is not a folder.
class SizeCounter final : public TreeVisitor {
public:
    Expected<TreeStep, IoError> visit(const TreeEntry& entry) override {
        // Folders add nothing; every other entry adds its st_size, the apparent size rather than
        // the blocks used.
        if (!S_ISDIR(entry.status.st_mode))
            total += static_cast<std::uint64_t>(entry.status.st_size);
        return TreeStep::next;
    }

    std::uint64_t total = 0;
};

}  // namespace

Result<std::uint64_t> directory_size(const fs::path& path) {
    // The folder itself is followed when it is a link; nothing below it is.
    FileDescriptor root(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid()) {
        // A folder that disappeared before it could be opened measures 0 bytes.
        if (errno == ENOENT) return std::uint64_t{0};  // vanished meanwhile
        return io_error_at_errno(path);
    }
    SizeCounter counter;
    if (auto walked = walk_folder_tree(std::move(root), path, counter); !walked) {
        return std::move(walked).error();
    }
    return counter.total;
}

Result<std::optional<InstalledRuntime>> best_installed_match(const fs::path& home, RuntimeKind kind,
                                                             const VersionSpec& spec) {
    auto installed = list_installed(home, kind);
    if (!installed) return std::move(installed).error();
    std::vector<IndexedVersion> candidates;
    // The candidates follow the listing's newest-first order, and their LTS names come from
    // metadata where present.
    for (const InstalledRuntime& runtime : *installed)
        candidates.push_back(
            {runtime.version, runtime.metadata ? runtime.metadata->lts.named : std::nullopt});
    auto chosen = best_matching_release(kind, spec, candidates);
    // Only NoMatchingRelease means "none installed fits"; any other error of the match is
    // returned.
    if (!chosen) {
        if (chosen.error().is<CoreError::NoMatchingRelease>())
            return std::optional<InstalledRuntime>();
        return std::move(chosen).error();
    }
    // The chosen version is mapped back to its full record, which is moved out of the listing.
    for (InstalledRuntime& runtime : *installed)
        if (runtime.version == chosen->version)
            return std::optional<InstalledRuntime>(std::move(runtime));
    return std::optional<InstalledRuntime>();
}

}  // namespace zavlin
