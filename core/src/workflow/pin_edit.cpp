#include "workflow/pin_edit.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include "error/try.hpp"
#include "model/pin_file.hpp"
#include "model/registry.hpp"
#include "model/text_file.hpp"
#include "util/text.hpp"
#include "workflow/rehash.hpp"

namespace zavlin {
namespace fs = std::filesystem;

namespace {

// The file's text, none when it does not exist; strictly read, bytes that are not UTF-8 fail.
Result<std::optional<std::string>> read_pin_text(const fs::path& path, PinFileRead mode) {
    auto bytes = read_pin_file(path);
    if (!bytes || mode == PinFileRead::lenient) return bytes;
    return require_utf8(path, std::move(*bytes));
}

bool is_too_large(const CoreError& error) {
    const auto* io = error.get_if<CoreError::Io>();
    return io != nullptr && io->source.code == std::errc::file_too_large;
}

}  // namespace

fs::path pin_file_path(const fs::path& folder) {
    return folder / k_pin_file_name;
}

Result<std::vector<std::string>> pin_runtimes(const fs::path& folder,
                                              std::span<const PinRequest> pins, PinFileRead mode) {
    const fs::path path = pin_file_path(folder);
    // The current text. Read leniently, a file that cannot be read counts as empty, except a
    // file too large to be a pin file: replacing it would lose whatever it holds.
    std::string text;
    auto read = read_pin_text(path, mode);
    if (!read && (mode == PinFileRead::strict || is_too_large(read.error()))) {
        return std::move(read).error();
    }
    if (read && *read) text = std::move(**read);

    // The lines of other runtimes stay; the pins go last, in the order asked.
    std::vector<RuntimeKind> kinds;
    for (const PinRequest& pin : pins) kinds.push_back(pin.kind);
    std::vector<std::string> lines;
    PinLines cursor(text);
    while (auto line = next_line_kept_by_pin(cursor, kinds)) lines.push_back(std::move(*line));
    for (const PinRequest& pin : pins) lines.push_back(pin_line(pin.kind, pin.version));

    // Replace the file.
    ZV_TRY(write_pin_file(path, lines));
    return lines;
}

Result<UnpinOutcome> unpin_runtimes(const fs::path& folder, std::span<const RuntimeKind> kinds,
                                    PinFileRead mode) {
    const fs::path path = pin_file_path(folder);
    // A missing file leaves nothing to unpin.
    auto read = read_pin_text(path, mode);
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

Result<PinOutcome> pin_project(const CoreContext& context, const fs::path& folder,
                               std::span<const PinRequest> pins, PinFileRead read) {
    const auto lock = lock_registry(context.home);
    if (!lock) return lock.error();
    auto lines = pin_runtimes(folder, pins, read);
    if (!lines) return std::move(lines).error();
    PinOutcome outcome{std::move(*lines), is_registrable(folder)};
    if (outcome.registered) {
        ZV_TRY(update_registry(context.home, [&](ProjectRegistry& stored) -> Result<SaveChoice> {
            const ProjectRecord* found = find_project_by_path(stored.projects, folder);
            ProjectRecord record = found != nullptr ? *found : new_project_record(folder);
            record.pinned = true;
            upsert_project(stored.projects, std::move(record));
            return SaveChoice::save;
        }));
    }
    ZV_TRY(rebuild_shim_db(context));
    return outcome;
}

Result<UnpinOutcome> unpin_project(const CoreContext& context, const fs::path& folder,
                                   std::span<const RuntimeKind> kinds, PinFileRead read) {
    const auto lock = lock_registry(context.home);
    if (!lock) return lock.error();
    auto outcome = unpin_runtimes(folder, kinds, read);
    if (outcome && outcome->file_existed) ZV_TRY(rebuild_shim_db(context));
    return outcome;
}

}  // namespace zavlin
