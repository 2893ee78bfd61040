#pragma once
// The home folder, the fixed places inside it, and its skeleton.

#include <filesystem>
#include <string_view>

#include "error/core_error.hpp"
#include "model/runtime_kind.hpp"

namespace zavlin {

// $ZAVLIN_HOME when set and not empty (unchanged), else $HOME/.zavlin; CoreError::NoHomeDir
// otherwise.
Result<std::filesystem::path> resolve_home();

std::filesystem::path config_path(const std::filesystem::path& home);
std::filesystem::path registry_path(const std::filesystem::path& home);
// The lock files that every read-modify-write of config.json and projects.json holds
// (model/locked_update.hpp): config.json.lock and projects.json.lock.
std::filesystem::path config_lock_path(const std::filesystem::path& home);
std::filesystem::path registry_lock_path(const std::filesystem::path& home);
std::filesystem::path shim_db_path(const std::filesystem::path& home);
std::filesystem::path shim_stale_path(const std::filesystem::path& home);
std::filesystem::path shims_dir(const std::filesystem::path& home);
std::filesystem::path libexec_dir(const std::filesystem::path& home);
// <home>/libexec/zavlin, whether or not it exists: the command-line tool setup installs, to which
// launchers hand the commands they cannot answer.
std::filesystem::path cli_binary_path(const std::filesystem::path& home);
std::filesystem::path runtimes_dir(const std::filesystem::path& home);
std::filesystem::path kind_dir(const std::filesystem::path& home, RuntimeKind kind);
// `version` is the semantic version's full text (pre-release and build included).
std::filesystem::path version_dir(const std::filesystem::path& home, RuntimeKind kind,
                                  std::string_view version);
std::filesystem::path security_dir(const std::filesystem::path& home);
std::filesystem::path cache_dir(const std::filesystem::path& home);

// Creates home, bin, runtimes, security and cache in that order; stops at the first failure
// with CoreError::Io naming that folder.
Result<void> ensure_home_dirs(const std::filesystem::path& home);

// write_file_atomically of a file of the home, with its failure as CoreError::Io. The
// temporaries that killed writes left in the file's folder are swept first, freeing their space.
Result<void> write_file_atomically_or_error(const std::filesystem::path& target,
                                            std::string_view bytes);

}  // namespace zavlin
