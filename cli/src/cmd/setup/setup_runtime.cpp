/*
 * Installs a runtime for setup behind a progress bar, turning the pipeline's error into a CliError
 * and keeping only the installed version.
 */
#include "cmd/setup/setup_runtime.hpp"

#include "progress/progress_bar.hpp"
#include "workflow/install_runtime.hpp"

namespace zavlin {

Expected<Version, CliError> install_setup_runtime(CoreContext& context, const RuntimeSpec& spec) {
    ProgressBar progress;
    auto installed = install_runtime(context, spec, progress);
    if (!installed) return CliError(installed.error());
    return installed->version;
}

}  // namespace zavlin
