#pragma once
// The runtime step of setup: installing Node when nothing is installed yet.

#include "model/semver.hpp"
#include "model/version_spec.hpp"
#include "ui/cli_error.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

// Installs `spec` through the install pipeline with a progress bar on standard error; the
// installed version, or the install's error.
Expected<Version, CliError> install_setup_runtime(CoreContext& context, const RuntimeSpec& spec);

}  // namespace zavlin
