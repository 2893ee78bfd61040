/*
 * Fills a SetupStatus from the environment and the file system. Each flag comes from its own check
 * and turns false on any failure, so only a missing HOME fails the call. SHELL picks the shell,
 * defaulting to zsh, and HOME and PATH are read from this process's environment.
 */
#include "login_shell/setup_status.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

#include "model/home.hpp"
#include "model/runtime_kind.hpp"
#include "model/text_file.hpp"
#include "login_shell/rc_block.hpp"
#include "login_shell/rc_io.hpp"
#include "login_shell/rc_path.hpp"
#include "util/path_compare.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

bool exists_following_links(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool is_regular_following_links(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The launcher must be a regular file after following links, so a folder there fails. Each managed
// command only has to exist, so a dangling link fails.
bool launcher_installed(const fs::path& home) {
    if (!is_regular_following_links(libexec_dir(home) / "zavlin-shim")) return false;
    const fs::path bin = shims_dir(home);
    for (const std::string_view name : sorted_managed_commands()) {
        if (!exists_following_links(bin / name)) return false;
    }
    return true;
}

bool rc_has_block(const fs::path& rc) {
    const auto text = read_text_file_if_exists(rc, k_document_limit);
    // A read error, a missing file or an incomplete block all give false. The bounded read refuses
    // pipes and devices instead of waiting on them.
    return text && text->has_value() && find_rc_block(**text).has_value();
}

bool path_variable_holds(const fs::path& folder) {
    const char* value = std::getenv("PATH");
    if (value == nullptr) return false;
    std::string_view rest(value);
    // Splits PATH at each ':'. An empty entry becomes an empty path, and the last piece runs to
    // the end, since substr(0, npos) takes the rest.
    for (;;) {
        const std::size_t colon = rest.find(':');
        // Entries are compared as paths, so a trailing slash still matches. Links are not
        // resolved, so a link to the folder does not match.
        if (same_path(fs::path(rest.substr(0, colon)), folder)) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace

Result<SetupStatus> compute_setup_status(const fs::path& home) {
    SetupStatus status;
    status.shell = shell_from_env().value_or(Shell::zsh);

    const char* user_home = std::getenv("HOME");
    // An empty HOME is accepted as it is, which makes rc_file the relative ".zshrc".
    if (user_home == nullptr) return CoreError::NoHomeDir{};
    status.rc_file = rc_file_path(status.shell, fs::path(user_home));

    status.bin_dir = shims_dir(home);
    status.home = home;
    status.cli_path = cli_binary_path(home);
    status.shims_installed = launcher_installed(home);
    status.configured = rc_has_block(status.rc_file);
    status.on_path = path_variable_holds(status.bin_dir);
    status.stale_cache = exists_following_links(shim_stale_path(home));
    return status;
}

}  // namespace zavlin
