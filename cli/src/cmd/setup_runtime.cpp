#include "cmd/setup_runtime.hpp"

#include <fmt/format.h>

#include "model/runtime_kind.hpp"

namespace zavlin {

// The install pipeline is not part of this program yet: the step fails with a message that
// names the way round it.
Expected<Version, CliError> install_setup_runtime(CoreContext&, const RuntimeSpec& spec) {
    return CliError(
        fmt::format("cannot install {}@{}: installing runtimes is not available yet.\n"
                    "  Run `zavlin setup --no-runtime` to set up the shims without one",
                    runtime_kind_name(spec.kind), version_spec_to_string(spec.version)));
}

}  // namespace zavlin
