/*
 * Splits a pin file's text into lines, recognises runtime lines by their first word, and filters
 * lines for pin and unpin edits. A caller steps a PinLines cursor through next_line_kept_by_pin or
 * next_line_kept_by_unpin until none is left; the kept lines can then be joined by pin_file_text.
 * Reading refuses a link in the file's place and caps the size; writing goes through a temporary
 * file renamed into place.
 */
#include "model/pin_file.hpp"

#include <algorithm>

#include "util/atomic_file.hpp"
#include "util/read_file.hpp"
#include "util/text.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// Reduced by the umask at creation: with umask 027 the file ends up 0640.
constexpr unsigned k_pin_file_mode = 0666;

bool holds(std::span<const RuntimeKind> kinds, RuntimeKind kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

}  // namespace

std::optional<std::string_view> PinLines::next() {
    if (m_rest.empty()) return std::nullopt;
    const std::size_t end = m_rest.find('\n');
    std::string_view line = m_rest.substr(0, end);
    // A last line without "\n" empties the rest and keeps any trailing "\r"; after a final "\n"
    // the rest is empty too, so no empty line follows.
    if (end == std::string_view::npos) {
        m_rest = {};
    } else {
        m_rest.remove_prefix(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
    }
    return line;
}

std::optional<RuntimeKind> runtime_line_kind(std::string_view line) {
    // parse_runtime_kind decides case and aliases, e.g. "Nodejs" and "PNPM" are accepted.
    const auto words = split_whitespace(line);
    if (words.empty()) return std::nullopt;
    auto kind = parse_runtime_kind(words.front());
    if (!kind) return std::nullopt;
    return *kind;
}

std::optional<std::string> next_line_kept_by_pin(PinLines& lines,
                                                 std::span<const RuntimeKind> pinned_kinds) {
    while (const auto line = lines.next()) {
        const auto kind = runtime_line_kind(*line);
        // Runtime lines of pinned kinds are skipped silently; comments, unknown words and other
        // kinds come back unchanged.
        if (!kind || !holds(pinned_kinds, *kind)) return std::string(*line);
    }
    return std::nullopt;
}

std::optional<std::string> next_line_kept_by_unpin(PinLines& lines,
                                                   std::span<const RuntimeKind> requested_kinds,
                                                   std::vector<RuntimeKind>& removed) {
    while (const auto line = lines.next()) {
        const auto kind = runtime_line_kind(*line);
        // With no kinds requested every runtime line goes; each dropped line appends its kind, so
        // a kind pinned twice appears twice in removed.
        if (kind && (requested_kinds.empty() || holds(requested_kinds, *kind))) {
            removed.push_back(*kind);
            continue;
        }
        return std::string(*line);
    }
    return std::nullopt;
}

std::string pin_line(RuntimeKind kind, const Version& version) {
    return std::string(runtime_kind_name(kind)) + " " + version_to_string(version);
}

// E.g. {"a","b"} gives "a\nb\n", and both {} and {""} give "\n".
std::string pin_file_text(std::span<const std::string> lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) text += '\n';
        text += lines[i];
    }
    text += '\n';
    return text;
}

Result<std::optional<std::string>> read_pin_file(const fs::path& path) {
    // A repository could ship the file as a link to one of the user's files; its content must not
    // be copied into the project.
    auto text = read_file_if_exists(path, {.follow_links = false, .max_bytes = k_line_file_limit});
    if (!text) return io_error_at(path, std::move(text).error());
    return std::move(*text);
}

Result<void> write_pin_file(const fs::path& path, std::span<const std::string> lines) {
    auto written = write_file_atomically_with_mode(path, pin_file_text(lines), k_pin_file_mode);
    if (!written) return io_error_at(path, std::move(written).error().source);
    return {};
}

}  // namespace zavlin
