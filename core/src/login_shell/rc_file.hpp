#pragma once
// Adding, replacing and removing the zavlin block in a shell's rc file.

#include <filesystem>
#include <string_view>

#include "error/core_error.hpp"
#include "login_shell/shell.hpp"

namespace zavlin {

// What writing the block did to the rc file.
enum class RcOutcome { added, unchanged, updated };

// "added", "unchanged" or "updated".
std::string_view rc_outcome_name(RcOutcome outcome);

// Puts the block for the shims folder of `home` into the rc file of `shell` below `user_home`:
// unchanged (nothing written) when the block there differs at most by trailing white space;
// updated when another block is replaced in place; added after one empty line (or as the whole
// file) otherwise. CoreError::Io when the file cannot be read as UTF-8 text or written; nothing
// is written then.
Result<RcOutcome> write_rc_block(Shell shell, const std::filesystem::path& user_home,
                                 const std::filesystem::path& home);

// Removes the block from the rc file `rc` (see remove_rc_block) and writes the rest back. False,
// with nothing written, when the file does not exist or holds no block; CoreError::Io when it
// cannot be read as UTF-8 text or written.
Result<bool> remove_rc_block_from_file(const std::filesystem::path& rc);

}  // namespace zavlin
