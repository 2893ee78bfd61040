#pragma once
// The one routine through which persistent files are written: a new temporary file beside the
// target (".tmp" and six random letters or digits, mode 0600), then a rename over the target.
// Readers see the old or the new content, never a mix; no sync is requested. While a temporary
// file exists, SIGINT, SIGTERM and SIGHUP are held back (util/interrupt_scope), so a program they
// end leaves none; one killed outright does, and a sweep of its folder removes it later.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "util/expected.hpp"
#include "util/io_error.hpp"

namespace zavlin {

// Writes `bytes` to `target`, creating its folder chain first. On failure the target keeps its
// previous content and no temporary file is left behind. The error names the parent folder
// (creation of the folder or the temporary file) or the target (write, rename).
Expected<void, PathIoError> write_file_atomically(const std::filesystem::path& target,
                                                  std::string_view bytes);

// write_file_atomically whose file ends with mode `create_mode` less the process umask instead
// of 0600 (the mode the temporary file is created with before it is renamed).
Expected<void, PathIoError> write_file_atomically_with_mode(const std::filesystem::path& target,
                                                            std::string_view bytes,
                                                            unsigned create_mode);

// Removes from `folder` (not its subfolders) the temporary files that atomic writes ended before
// their rename left behind, never one whose write is still under way in any process or thread,
// nor anything else (links, folders, files of other names or with other names linked to them).
// Never waits; what cannot be looked at or removed is left.
void sweep_abandoned_temporaries(const std::filesystem::path& folder);

// How many names are tried before giving up with "too many temporary files exist".
inline constexpr unsigned k_atomic_write_attempts = 65536;

// The temporary file's name for an attempt (numbered from 0).
using TempNameSource = std::function<std::string(unsigned attempt)>;

// write_file_atomically with the temporary names taken from `names` instead of drawn at random;
// the seam through which tests make name collisions happen.
Expected<void, PathIoError> write_file_atomically_with_names(const std::filesystem::path& target,
                                                             std::string_view bytes,
                                                             const TempNameSource& names);

}  // namespace zavlin
