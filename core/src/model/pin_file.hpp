#pragma once
// Editing a project's `.zavlinrc`: which lines an edit keeps, and writing the result.
//
// A runtime line, for editing, is a line whose first white-space-separated word is a runtime name
// (any case, "nodejs" included). Nothing is cut at "#" first, so "# node 18" is not one, and only
// white space ends the word, so "node@20" or "node=20" is not one either: such lines always stay.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/core_error.hpp"
#include "model/runtime_kind.hpp"
#include "model/semver.hpp"

namespace zavlin {

inline constexpr std::string_view k_pin_file_name = ".zavlinrc";

// The lines of a pin file's text, one at a time: split at "\n", a "\r" right before it dropped,
// a last line without "\n" included, no empty line after a final "\n". Borrows the text.
class PinLines {
public:
    explicit PinLines(std::string_view text) : m_rest(text) {}
    // The next line; none at the end.
    std::optional<std::string_view> next();

private:
    std::string_view m_rest;
};

// The kind a runtime line names; none for any other line.
std::optional<RuntimeKind> runtime_line_kind(std::string_view line);

// The next line that is not a runtime line of one of `pinned_kinds`; none at the end.
std::optional<std::string> next_line_kept_by_pin(PinLines& lines,
                                                 std::span<const RuntimeKind> pinned_kinds);

// The next line that unpinning keeps: runtime lines of `requested_kinds` (of every kind when it
// is empty) are dropped, their kinds appended to `removed`; none at the end.
std::optional<std::string> next_line_kept_by_unpin(PinLines& lines,
                                                   std::span<const RuntimeKind> requested_kinds,
                                                   std::vector<RuntimeKind>& removed);

// "{kind} {version}", e.g. "node 20.18.0".
std::string pin_line(RuntimeKind kind, const Version& version);

// The lines joined with "\n" and ended by one "\n" ("\n" alone for no line).
std::string pin_file_text(std::span<const std::string> lines);

// The file's text; none when it does not exist. Never follows a symbolic link in the file's place:
// a link fails with ELOOP. CoreError::Io naming the file for any failure but absence, a file that
// is not a regular one or is larger than a version file may be included.
Result<std::optional<std::string>> read_pin_file(const std::filesystem::path& path);

// Replaces `path` with `pin_file_text(lines)`: a temporary file beside it, mode 0666 less the
// umask, renamed over it, so a symbolic link in its place is replaced rather than followed and
// the file is never left half written. CoreError::Io naming the file on failure.
Result<void> write_pin_file(const std::filesystem::path& path, std::span<const std::string> lines);

}  // namespace zavlin
