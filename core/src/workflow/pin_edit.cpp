#include "workflow/pin_edit.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "error/try.hpp"
#include "model/pin_file.hpp"
#include "util/text.hpp"

namespace zavlin {
namespace fs = std::filesystem;

namespace {

bool is_too_large(const CoreError& error) {
    const auto* io = error.get_if<CoreError::Io>();
    return io != nullptr && io->source.code == std::errc::file_too_large;
}

}  // namespace

fs::path pin_file_path(const fs::path& folder) {
    return folder / k_pin_file_name;
}

Result<void> pin_runtimes(const fs::path& folder, std::span<const PinRequest> pins) {
    const fs::path path = pin_file_path(folder);
    // The current text; unreadable counts as empty, except a file too large to be a pin file:
    // replacing it would lose whatever it holds.
    std::string text;
    auto read = read_pin_file(path);
    if (read && *read) text = std::move(**read);
    if (!read && is_too_large(read.error())) return std::move(read).error();

    // The lines of other runtimes stay; the pins go last, in the order asked.
    std::vector<RuntimeKind> kinds;
    for (const PinRequest& pin : pins) kinds.push_back(pin.kind);
    std::vector<std::string> lines;
    PinLines cursor(text);
    while (auto line = next_line_kept_by_pin(cursor, kinds)) lines.push_back(std::move(*line));
    for (const PinRequest& pin : pins) lines.push_back(pin_line(pin.kind, pin.version));

    // Replace the file.
    return write_pin_file(path, lines);
}

Result<UnpinOutcome> unpin_runtimes(const fs::path& folder, std::span<const RuntimeKind> kinds) {
    const fs::path path = pin_file_path(folder);
    // A missing file leaves nothing to unpin.
    auto read = read_pin_file(path);
    if (!read) return std::move(read).error();
    UnpinOutcome outcome;
    if (!*read) return outcome;
    outcome.file_existed = true;

    // Keep the other lines, noting the kinds of the dropped ones.
    std::vector<std::string> lines;
    PinLines cursor(**read);
    while (auto line = next_line_kept_by_unpin(cursor, kinds, outcome.removed))
        lines.push_back(std::move(*line));

    // Nothing but blank lines left: the file goes.
    const bool blank = std::all_of(lines.begin(), lines.end(),
                                   [](const std::string& line) { return trim(line).empty(); });
    if (blank) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return io_error_at_errno(path);
        return outcome;
    }
    ZV_TRY(write_pin_file(path, lines));
    outcome.file_remains = true;
    return outcome;
}

}  // namespace zavlin
