/*
 * Clears staging folders left by killed installs or removals, then hands the version folder, named
 * by the version's text, to remove_out_of_sight under the runtimes folder.
 */
#include "workflow/uninstall_runtime.hpp"

#include "install/staging.hpp"
#include "model/home.hpp"

namespace zavlin {

Result<void> uninstall_runtime(const std::filesystem::path& home, RuntimeKind kind,
                               const Version& version) {
    const std::filesystem::path runtimes = runtimes_dir(home);
    remove_abandoned_staging(runtimes);
    const std::string text = version_to_string(version);
    return remove_out_of_sight(runtimes, kind, text, version_dir(home, kind, text));
}

}  // namespace zavlin
