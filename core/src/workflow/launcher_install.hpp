#pragma once
// The layout that setup gives a home folder: libexec/zavlin-shim (a copy of the launcher, 0755),
// libexec/zavlin (a symbolic link to the command-line program), bin/zavlin (a symbolic link to
// libexec/zavlin) and one hard link to the launcher per managed command in bin. A link that cannot
// be made is replaced by a copy with mode 0755.

#include <filesystem>
#include <functional>
#include <system_error>

#include "error/core_error.hpp"

namespace zavlin {

// Makes a link at `link` to `target`; an empty error code on success.
using MakeLink = std::function<std::error_code(const std::filesystem::path& target,
                                               const std::filesystem::path& link)>;

// How links are made; tests pass failing ones to reach the copy fallback.
struct LinkMaker {
    MakeLink symlink;
    MakeLink hard_link;
};

// The operating system's symbolic and hard links.
LinkMaker system_link_maker();

// Creates the home skeleton and libexec, then installs `shim_source` and `cli_source` in the
// layout above, in that order; a file that already is its destination is not copied onto itself.
// Stops at the first failed folder, copy or mode change with its CoreError::Io, leaving what was
// done in place. Errors of removing old entries are ignored.
Result<void> install_launcher_files(const std::filesystem::path& home,
                                    const std::filesystem::path& shim_source,
                                    const std::filesystem::path& cli_source);

// install_launcher_files with the links made by `links`.
Result<void> install_launcher_files_with(const std::filesystem::path& home,
                                         const std::filesystem::path& shim_source,
                                         const std::filesystem::path& cli_source,
                                         const LinkMaker& links);

}  // namespace zavlin
