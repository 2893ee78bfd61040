#pragma once
// The inventory of installed versions, read from home/runtimes/<kind>/<version>/ and the
// .zavlin-meta.json each version folder carries.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "error/core_error.hpp"
#include "model/installed_index.hpp"
#include "model/platform.hpp"
#include "model/runtime_kind.hpp"
#include "model/semver.hpp"
#include "model/version_spec.hpp"

namespace zavlin {

// The release line's LTS name: none, or a codename.
struct LtsLabel {
    std::optional<std::string> named;
    bool operator==(const LtsLabel&) const = default;
};

// What was installed; the content of .zavlin-meta.json.
struct RuntimeMetadata {
    RuntimeKind kind = RuntimeKind::node;
    Version version;
    Arch arch = Arch::x64;
    bool rosetta = false;
    LtsLabel lts;
    std::string source_url;
    std::string sha256;
    std::string installed_at;
    std::string bin_dir;
    bool operator==(const RuntimeMetadata&) const = default;
};

inline constexpr std::string_view k_metadata_file_name = ".zavlin-meta.json";

// The metadata as the install pipeline writes it: pretty JSON, keys in field order.
Result<std::string> encode_runtime_metadata(const RuntimeMetadata& metadata);
// The metadata a text holds; nothing when it does not decode.
std::optional<RuntimeMetadata> decode_runtime_metadata(std::string_view text);

struct InstalledRuntime {
    std::optional<std::uint64_t> disk_bytes;  // measured only by list_installed_with_sizes
    std::filesystem::path dir;                // home/runtimes/<kind>/<version>
    std::filesystem::path bin;  // dir joined with the metadata's bin_dir, else dir/bin
    std::optional<RuntimeMetadata> metadata;  // absent when missing or undecodable
    Version version;                          // from the folder name
    RuntimeKind kind;
};

// The installed version, or nothing when its folder does not exist. CoreError::Io naming the
// metadata file when it exists but cannot be read as UTF-8.
Result<std::optional<InstalledRuntime>> read_installed_version(const std::filesystem::path& home,
                                                               RuntimeKind kind,
                                                               const Version& version);

// The kind's installed versions, newest first. A missing kind folder is an empty list.
Result<std::vector<InstalledRuntime>> list_installed(const std::filesystem::path& home,
                                                     RuntimeKind kind);

// Every kind in kind order, each newest first.
Result<std::vector<InstalledRuntime>> list_all_installed(const std::filesystem::path& home);

// list_all_installed with disk_bytes measured for each version.
Result<std::vector<InstalledRuntime>> list_installed_with_sizes(const std::filesystem::path& home);

// Kind -> installed versions with their LTS codenames, read from the home or from a listing.
Result<InstalledIndex> build_installed_index(const std::filesystem::path& home);
InstalledIndex installed_index(const std::vector<InstalledRuntime>& installed);

// The apparent size of everything below `path`, however deep, symbolic links counted as links
// and never entered. A missing folder, or an entry that vanishes meanwhile, counts as nothing.
Result<std::uint64_t> directory_size(const std::filesystem::path& path);

// The installed version a request selects; nothing when none does.
Result<std::optional<InstalledRuntime>> best_installed_match(const std::filesystem::path& home,
                                                             RuntimeKind kind,
                                                             const VersionSpec& spec);

}  // namespace zavlin
