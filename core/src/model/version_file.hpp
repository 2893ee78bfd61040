#pragma once
// Readers of the version files a folder can hold: .zavlinrc, .nvmrc, .node-version,
// .bun-version, .tool-versions and package.json. Reading never fails: problems become warnings.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/runtime_kind.hpp"

namespace zavlin {

// Where a declaration came from, in this order.
enum class SourceKind : std::uint8_t {
    zavlinrc,
    nvmrc,
    version_file,
    tool_versions,
    package_manager_field,
    engines,
    global_default,
};

// "zavlinrc", "nvmrc", "version-file", ... as projects.json stores it.
std::string_view source_kind_name(SourceKind kind);
std::optional<SourceKind> source_kind_from_name(std::string_view name);
// ".zavlinrc", ".nvmrc", "version file", ... as views show it.
std::string_view source_kind_label(SourceKind kind);

struct VersionDeclaration {
    std::string text;
    RuntimeKind kind;
    SourceKind source_kind;
};

struct ParsedVersionFile {
    std::vector<VersionDeclaration> declarations;  // file order, at most one per kind
    std::vector<std::string> warnings;
};

// How one version file is read.
struct VersionFileFormat {
    enum class Reader : std::uint8_t { rc, tool_versions, package_json, single_line };
    Reader reader;
    RuntimeKind single_kind = RuntimeKind::node;            // single_line only
    SourceKind single_source = SourceKind::version_file;   // single_line only
};

struct VersionFileProbe {
    std::string_view name;
    VersionFileFormat format;
};

// The six file names in probing order.
inline constexpr std::string_view k_version_file_names[] = {
    ".zavlinrc", ".nvmrc", ".node-version", ".bun-version", ".tool-versions", "package.json"};

// The files `kind` probes in each folder, in order.
std::span<const VersionFileProbe> version_files_for(RuntimeKind kind);

// Parses the text of one version file.
ParsedVersionFile parse_version_file(const VersionFileFormat& format, std::string_view text);

// The part of `line` before its first '#'.
std::string_view cut_comment(std::string_view line);

// Splits at the first space, tab, '=' or '@'; both sides trimmed and non-empty, else nothing.
std::optional<std::pair<std::string_view, std::string_view>> split_name_value(std::string_view line);

}  // namespace zavlin
