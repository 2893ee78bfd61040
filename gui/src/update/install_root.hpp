#pragma once
// The folder the desktop app is installed in, and the steps that put a new version there.
//
// A version folder holds the app as `cmake --install` lays it out, and a release archive (a
// gzip-compressed tar, entries relative to the folder, "./" in front allowed) holds exactly that:
//
//     zavlin-gui    the desktop app
//     zavlin        the command-line tool  } the app's setup installs these two into the home
//     zavlin-shim   the launcher           }
//     icons/        the app's icons (icon.png, tray-symbolic.svg)
//
// The install root holds the versions and the link the app is started through:
//
//     <root>/versions/<version>/             one version folder per version
//     <root>/current -> versions/<version>   the version that runs
//     <root>/.update.lock                    locked while an update is installed
//
// While an update runs, its temporary entries in the root start with ".download-", ".staging-",
// ".replaced-" and ".current.new"; each attempt removes its own, and the next update removes any
// that a killed process left behind before it starts.

#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "error/core_error.hpp"

namespace zavlin {

inline constexpr std::string_view k_app_program = "zavlin-gui";
// The programs every version folder holds at its top, the app first.
inline constexpr std::array<std::string_view, 3> k_version_programs = {k_app_program, "zavlin",
                                                                       "zavlin-shim"};
inline constexpr std::string_view k_download_prefix = ".download-";
inline constexpr std::string_view k_staging_prefix = ".staging-";
inline constexpr std::string_view k_lock_file = ".update.lock";

// <root>/current/zavlin-gui: the path the app restarts through.
std::filesystem::path stable_program_path(const std::filesystem::path& root);

// The install root that holds `program` (followed through links) as <root>/versions/<v>/<name>;
// nothing when the program lies elsewhere, as in a build folder or a plain install.
std::optional<std::filesystem::path> install_root_of(const std::filesystem::path& program);

// Creates `root` (absolute) when it is missing and makes sure an update can be installed there
// before anything is changed: the root and its versions folder must be writable, and `current`
// must be missing or a link. Answers the first folder it created (the root, or a folder above
// it), none when the root was there. CoreError::UpdateFailed naming the folder that is not
// writable (or the `current` that is no link); CoreError::Io for other failures.
Result<std::optional<std::filesystem::path>> prepare_install_root(
    const std::filesystem::path& root);

// Takes back what prepare_install_root created for an update that failed: the root's lock file,
// then the root and each folder above it up to `created`, as long as they are empty.
void remove_created_root(const std::filesystem::path& root, const std::filesystem::path& created);

// Removes what killed updates left in the root (the temporary entries above). Only while the
// root is locked; failures are ignored.
void remove_leftovers(const std::filesystem::path& root);

// Checks that an unpacked version folder holds each of k_version_programs at its top as an
// executable regular file; CoreError::UpdateFailed naming the first one missing otherwise.
Result<void> check_version_folder(const std::filesystem::path& folder);

// Renames the folder `staged` (inside `root`) to versions/<version>, then replaces `current`
// in one rename by a link to it. A folder already at versions/<version> is replaced. On failure
// everything is put back as it was (`staged` included) and the error is returned. On success
// the answer is the name of the version `current` named before, if any.
Result<std::optional<std::string>> activate_version(const std::filesystem::path& root,
                                                    const std::filesystem::path& staged,
                                                    std::string_view version);

// Removes every version folder not named in `keep`. Failures are ignored: the update has already
// succeeded.
void remove_other_versions(const std::filesystem::path& root, const std::set<std::string>& keep);

}  // namespace zavlin
