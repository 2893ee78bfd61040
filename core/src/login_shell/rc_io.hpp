#pragma once
// Writing a shell's rc file whole (reading it is read_text_file_if_exists). The file belongs to
// the user: a symbolic link at its place (a dotfile manager's) stays a link and an existing file
// keeps its permission bits.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "error/core_error.hpp"

namespace zavlin {

// The file that writing `rc` must replace: `rc` itself, or the end of the chain of symbolic links
// that starts there. CoreError::Io naming `rc` for a loop, and for a chain that ends nowhere: a
// dangling link is the user's to mend, so nothing is created at its target.
Result<std::filesystem::path> rc_write_target(const std::filesystem::path& rc);

// Replaces the whole content of `rc` through the atomic write routine, at rc_write_target, then
// gives the file back the permission bits it had (a new file stays 0600). Nothing is written when
// the link chain cannot be followed or leads to no file; the atomic writer's CoreError::Io
// otherwise.
Result<void> write_rc_text(const std::filesystem::path& rc, std::string_view text);

}  // namespace zavlin
