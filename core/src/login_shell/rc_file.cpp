/*
 * Connects rc_path, rc_block and rc_io. The rc file of the shell is read, bounded by
 * k_document_limit. The block is then added, replaced or removed in memory. The whole new text
 * goes back through write_rc_text. A read failure returns before anything is written.
 */
#include "login_shell/rc_file.hpp"

#include <string>

#include "error/try.hpp"
#include "model/home.hpp"
#include "model/text_file.hpp"
#include "login_shell/rc_block.hpp"
#include "login_shell/rc_io.hpp"
#include "login_shell/rc_path.hpp"
#include "util/text.hpp"

namespace zavlin {
namespace fs = std::filesystem;

// After the switch comes a value outside the enumeration, which falls back to "added".
std::string_view rc_outcome_name(RcOutcome outcome) {
    switch (outcome) {
        case RcOutcome::added:
            return "added";
        case RcOutcome::unchanged:
            return "unchanged";
        case RcOutcome::updated:
            return "updated";
    }
    return "added";
}

Result<RcOutcome> write_rc_block(Shell shell, const fs::path& user_home, const fs::path& home) {
    const fs::path rc = rc_file_path(shell, user_home);
    const std::string block = render_rc_block(shell, shims_dir(home));

    auto read = read_text_file_if_exists(rc, k_document_limit);
    if (!read) return std::move(read).error();
    const std::string text = read->value_or(std::string());

    std::string updated;
    RcOutcome outcome = RcOutcome::added;
    if (const auto found = find_rc_block(text)) {
        const std::string_view old_block =
            std::string_view(text).substr(found->start, found->end - found->start);
        // Comparing with trailing white space trimmed means a block missing its final "\n", or
        // followed by spaces, still matches. Returning here writes nothing, so the file keeps its
        // inode.
        if (trim_end(old_block) == trim_end(block)) return RcOutcome::unchanged;
        // Only the found range is replaced. Everything after it is kept, a second block included.
        updated = text.substr(0, found->start) + block + text.substr(found->end);
        outcome = RcOutcome::updated;
    } else {
        // Exactly one empty line between what the user wrote and the block.
        updated = text;
        // The separator gives one empty line before the block. "export A=1" gets "\n\n", "export
        // A=1\n" gets "\n", and an empty or missing file becomes the block alone. Text already
        // ending in "\n\n" still gets one more "\n".
        if (!updated.empty()) updated += updated.back() == '\n' ? "\n" : "\n\n";
        updated += block;
    }

    ZV_TRY(write_rc_text(rc, updated));
    return outcome;
}

Result<bool> remove_rc_block_from_file(const fs::path& rc) {
    auto read = read_text_file_if_exists(rc, k_document_limit);
    if (!read) return std::move(read).error();
    // A missing file gives false without creating anything.
    if (!read->has_value()) return false;
    const std::string& text = **read;

    const auto found = find_rc_block(text);
    if (!found) return false;
    ZV_TRY(write_rc_text(rc, remove_rc_block(text, *found)));
    return true;
}

}  // namespace zavlin
