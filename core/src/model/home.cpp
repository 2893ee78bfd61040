/*
 * Locates the home folder from the environment, names the fixed places beneath it, creates its
 * skeleton and wraps atomic writes to its files. The path functions only join names onto the given
 * home and touch no file. ensure_home_dirs and write_file_atomically_or_error are the functions
 * here that act on the disk.
 */
#include "model/home.hpp"

#include <cstdlib>

#include "util/atomic_file.hpp"

namespace zavlin {
namespace fs = std::filesystem;

Result<fs::path> resolve_home() {
    // An empty value counts as unset, so an empty ZAVLIN_HOME falls through to HOME.
    if (const char* home = std::getenv("ZAVLIN_HOME"); home && *home) return fs::path(home);
    // A HOME of "/h/" still gives "/h/.zavlin", as the tests expect.
    if (const char* user = std::getenv("HOME"); user && *user) return fs::path(user) / ".zavlin";
    return CoreError::NoHomeDir{};
}

fs::path config_path(const fs::path& home) {
    return home / "config.json";
}
fs::path registry_path(const fs::path& home) {
    return home / "projects.json";
}
fs::path config_lock_path(const fs::path& home) {
    return home / "config.json.lock";
}
fs::path registry_lock_path(const fs::path& home) {
    return home / "projects.json.lock";
}
fs::path shim_db_path(const fs::path& home) {
    return home / "shim.db";
}
fs::path shim_stale_path(const fs::path& home) {
    return home / "shim.stale";
}
fs::path shims_dir(const fs::path& home) {
    return home / "bin";
}
fs::path libexec_dir(const fs::path& home) {
    return home / "libexec";
}
fs::path cli_binary_path(const fs::path& home) {
    return libexec_dir(home) / "zavlin";
}
fs::path runtimes_dir(const fs::path& home) {
    return home / "runtimes";
}
fs::path kind_dir(const fs::path& home, RuntimeKind kind) {
    return runtimes_dir(home) / runtime_kind_name(kind);
}
fs::path version_dir(const fs::path& home, RuntimeKind kind, std::string_view version) {
    return kind_dir(home, kind) / version;
}
fs::path security_dir(const fs::path& home) {
    return home / "security";
}
fs::path cache_dir(const fs::path& home) {
    return home / "cache";
}

Result<void> ensure_home_dirs(const fs::path& home) {
    // The list order is the creation order, and the loop stops at the first folder that fails.
    for (const fs::path& dir :
         {home, shims_dir(home), runtimes_dir(home), security_dir(home), cache_dir(home)}) {
        // A folder already there, as on every run but the first, costs one status call.
        std::error_code ec;
        if (fs::is_directory(dir, ec)) continue;
        // Missing parents are created too, so a home several levels deep works.
        fs::create_directories(dir, ec);
        if (ec) return io_error_at(dir, IoError{ec, {}});
        // Checked again so that a name already taken by something other than a folder is reported
        // as not_a_directory, even when the creation step set no error.
        if (!fs::is_directory(dir, ec))
            return io_error_at(dir, IoError{std::make_error_code(std::errc::not_a_directory), {}});
    }
    return {};
}

Result<void> write_file_atomically_or_error(const fs::path& target, std::string_view bytes) {
    // The sweep runs before the write, so space left by killed writes is freed before new bytes
    // are written.
    sweep_abandoned_temporaries(target.parent_path());
    auto written = write_file_atomically(target, bytes);
    if (!written) return CoreError(std::move(written).error());
    return {};
}

}  // namespace zavlin
