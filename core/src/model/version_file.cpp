/*
 * Parses each kind of version file into declarations and warnings, and tells which files each
 * runtime probes. parse_version_file dispatches on the format's reader. The line-based readers
 * share for_each_content_line, which drops comments and blank lines; package.json is read as JSON,
 * packageManager before engines. Each reader keeps at most the first declaration per runtime kind,
 * and problems become warnings or are skipped, never failures.
 */
#include "model/version_file.hpp"

#include <fmt/format.h>

#include <array>
#include <map>

#include "util/json_node.hpp"
#include "util/text.hpp"

namespace zavlin {
namespace {

using Reader = VersionFileFormat::Reader;

// Both tables are indexed by SourceKind's underlying value, so they must list the kinds in the
// enum's order.
constexpr std::array<std::string_view, 7> k_source_names = {
    "zavlinrc", "nvmrc", "version-file", "tool-versions", "package-manager-field", "engines",
    "global-default"};
constexpr std::array<std::string_view, 7> k_source_labels = {
    ".zavlinrc", ".nvmrc", "version file", ".tool-versions", "package.json packageManager",
    "package.json engines", "global default"};

constexpr VersionFileProbe k_rc{".zavlinrc", {Reader::rc}};
constexpr VersionFileProbe k_tool_versions{".tool-versions", {Reader::tool_versions}};
constexpr VersionFileProbe k_package_json{"package.json", {Reader::package_json}};
// Every runtime probes .zavlinrc first and package.json last, with .tool-versions just before it.
// Only node and bun have single-line files of their own.
constexpr VersionFileProbe k_node_probes[] = {
    k_rc,
    {".nvmrc", {Reader::single_line, RuntimeKind::node, SourceKind::nvmrc}},
    {".node-version", {Reader::single_line, RuntimeKind::node, SourceKind::version_file}},
    k_tool_versions,
    k_package_json};
constexpr VersionFileProbe k_bun_probes[] = {
    k_rc,
    {".bun-version", {Reader::single_line, RuntimeKind::bun, SourceKind::version_file}},
    k_tool_versions,
    k_package_json};
constexpr VersionFileProbe k_other_probes[] = {k_rc, k_tool_versions, k_package_json};

// A linear scan that the readers use to keep at most one declaration per kind.
bool declares(const ParsedVersionFile& file, RuntimeKind kind) {
    for (const auto& d : file.declarations)
        if (d.kind == kind) return true;
    return false;
}

// Calls `visit(number, line)` for each line that is not empty after the comment cut and trim.
// A "\r" right before "\n" goes with it; a final "\n" starts no further line.
template <class Visit>
void for_each_content_line(std::string_view text, Visit&& visit) {
    // Counts every line, blank and comment-only ones too, so warnings carry the file's real line
    // numbers. For "a\r\n\n# x\nb\n" the visitor sees (1, "a") and (4, "b"), and no fifth line.
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        ++number;
        const std::string_view content = trim(cut_comment(line));
        // A visitor that returns false ends the walk; the single-line reader uses this to take
        // only the first content line.
        if (!content.empty() && !visit(number, content)) return;
    }
}

// Every content line must be a known runtime and a version. Malformed lines, unknown runtimes and
// repeated kinds become warnings with their line number, and the earliest line for a kind is kept.
ParsedVersionFile read_rc(std::string_view text) {
    ParsedVersionFile out;
    for_each_content_line(text, [&](std::size_t n, std::string_view line) {
        const auto pair = split_name_value(line);
        if (!pair) {
            out.warnings.push_back(fmt::format("line {}: expected `<runtime> <version>`, got `{}`", n, line));
            return true;
        }
        const auto kind = parse_runtime_kind(pair->first);
        if (!kind) {
            out.warnings.push_back(fmt::format("line {}: unknown runtime `{}`", n, pair->first));
        } else if (declares(out, *kind)) {
            out.warnings.push_back(fmt::format("line {}: `{}` is declared more than once; the first one wins",
                                               n, runtime_kind_name(*kind)));
        } else {
            out.declarations.push_back({std::string(pair->second), *kind, SourceKind::zavlinrc});
        }
        return true;
    });
    return out;
}

// Unlike read_rc, this reader skips unusable lines, unknown tools and repeated kinds silently.
ParsedVersionFile read_tool_versions(std::string_view text) {
    ParsedVersionFile out;
    for_each_content_line(text, [&](std::size_t, std::string_view line) {
        const auto pair = split_name_value(line);
        if (!pair) return true;
        const auto kind = parse_runtime_kind(pair->first);
        if (!kind || declares(out, *kind)) return true;
        // Only the first word of the value is kept, so a line listing several versions declares
        // the first one.
        const auto words = split_whitespace(pair->second);
        out.declarations.push_back({std::string(words.front()), *kind, SourceKind::tool_versions});
        return true;
    });
    return out;
}

// Takes the first content line whole as the version of the format's single kind: for "#
// pinned\n20\n" the text is "20".
ParsedVersionFile read_single_line(const VersionFileFormat& format, std::string_view text) {
    ParsedVersionFile out;
    for_each_content_line(text, [&](std::size_t, std::string_view line) {
        out.declarations.push_back({std::string(line), format.single_kind, format.single_source});
        return false;
    });
    if (out.declarations.empty()) out.warnings.emplace_back("file is empty");
    return out;
}

// An object's members by key in ascending byte order; a repeated key keeps its later value.
std::map<std::string_view, const JsonNode*> members_by_key(const JsonNode& object) {
    std::map<std::string_view, const JsonNode*> out;
    for (const auto& member : object.members()) out[member.key] = &member.value;
    return out;
}

void read_package_manager(const JsonNode& field, ParsedVersionFile& out) {
    if (field.type() != JsonNode::Type::string) {
        out.warnings.emplace_back("`packageManager` is not a string");
        return;
    }
    const std::string_view value = trim(field.as_string());
    const std::size_t at = value.find('@');
    if (at == std::string_view::npos) {
        out.warnings.push_back(fmt::format("`packageManager` must look like `pnpm@9.12.0`, got `{}`", value));
        return;
    }
    const std::string_view tool = value.substr(0, at);
    const auto kind = parse_runtime_kind(tool);
    if (!kind) {
        out.warnings.push_back(fmt::format("`packageManager` names an unmanaged tool `{}`", tool));
        return;
    }
    std::string_view version = value.substr(at + 1);
    version = version.substr(0, version.find('+'));
    if (version.empty()) {
        out.warnings.push_back(fmt::format("`packageManager` has no version: `{}`", value));
        return;
    }
    out.declarations.push_back({std::string(version), *kind, SourceKind::package_manager_field});
}

void read_engines(const JsonNode& field, ParsedVersionFile& out) {
    if (field.type() != JsonNode::Type::object) {
        out.warnings.emplace_back("`engines` is not an object");
        return;
    }
    // Keys that name no runtime are skipped silently; a known runtime with a non-string value
    // warns.
    for (const auto& [key, value] : members_by_key(field)) {
        const auto kind = parse_runtime_kind(key);
        if (!kind) continue;
        if (value->type() != JsonNode::Type::string) {
            out.warnings.push_back(fmt::format("`engines.{}` is not a string", key));
            continue;
        }
        // The check comes after the type test, so a kind that packageManager already declared
        // keeps that declaration, and a non-string entry still warns.
        if (declares(out, *kind)) continue;
        out.declarations.push_back({value->as_string(), *kind, SourceKind::engines});
    }
}

ParsedVersionFile read_package_json(std::string_view text) {
    ParsedVersionFile out;
    const auto doc = parse_json(text);
    // A failure of the document as a whole leaves no declarations, only one warning.
    if (!doc) {
        out.warnings.push_back(fmt::format("invalid JSON: {}", doc.error().message()));
        return out;
    }
    if (doc->type() != JsonNode::Type::object) {
        out.warnings.emplace_back("top level value is not an object");
        return out;
    }
    const auto fields = members_by_key(*doc);
    // packageManager is read first, so when both fields name a kind, its declaration wins and the
    // one from engines is dropped.
    if (const auto it = fields.find("packageManager"); it != fields.end()) read_package_manager(*it->second, out);
    if (const auto it = fields.find("engines"); it != fields.end()) read_engines(*it->second, out);
    return out;
}

}  // namespace

std::string_view source_kind_name(SourceKind kind) { return k_source_names[static_cast<std::size_t>(kind)]; }

std::string_view source_kind_label(SourceKind kind) { return k_source_labels[static_cast<std::size_t>(kind)]; }

// The inverse of source_kind_name: an exact, case-sensitive match against the stored names, and
// nothing for any other text.
std::optional<SourceKind> source_kind_from_name(std::string_view name) {
    for (std::size_t i = 0; i < k_source_names.size(); ++i)
        if (k_source_names[i] == name) return static_cast<SourceKind>(i);
    return std::nullopt;
}

// The spans point at static arrays, so they stay valid for the whole program. Kinds other than
// node and bun share the three common files.
std::span<const VersionFileProbe> version_files_for(RuntimeKind kind) {
    switch (kind) {
        case RuntimeKind::node: return k_node_probes;
        case RuntimeKind::bun: return k_bun_probes;
        default: return k_other_probes;
    }
}

ParsedVersionFile parse_version_file(const VersionFileFormat& format, std::string_view text) {
    switch (format.reader) {
        case Reader::rc: return read_rc(text);
        case Reader::tool_versions: return read_tool_versions(text);
        case Reader::single_line: return read_single_line(format, text);
        case Reader::package_json: return read_package_json(text);
    }
    // Reached only for a reader value outside the four enumerators; gives no declarations and no
    // warnings.
    return {};
}

// With no '#', find returns npos and the whole line is kept.
std::string_view cut_comment(std::string_view line) { return line.substr(0, line.find('#')); }

std::optional<std::pair<std::string_view, std::string_view>> split_name_value(std::string_view line) {
    // Example: "node 20.1.0" gives ("node", "20.1.0") and "node=20" gives ("node", "20"). "node"
    // with no separator, or "node " with an empty value, gives nothing.
    const std::size_t sep = line.find_first_of(" \t=@");
    if (sep == std::string_view::npos) return std::nullopt;
    const std::string_view name = trim(line.substr(0, sep));
    const std::string_view value = trim(line.substr(sep + 1));
    if (name.empty() || value.empty()) return std::nullopt;
    return std::pair{name, value};
}

}  // namespace zavlin
