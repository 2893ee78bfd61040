/*
 * Turns typed spec text into a RuntimeSpec or a CLI error, formats a spec as "kind@request", and
 * builds the error for an uninstalled match. Each piece of user text passes through display_text
 * before it is shown.
 */
#include "cmd/runtimes/spec_argument.hpp"

#include <fmt/format.h>

#include "ui/quoting.hpp"

namespace zavlin {

Expected<RuntimeSpec, CliError> parse_spec_argument(std::string_view text) {
    auto spec = parse_runtime_spec(text);
    if (!spec) {
        return CliError(spec.error()).context(fmt::format("invalid spec `{}`", display_text(text)));
    }
    return std::move(*spec);
}

std::string runtime_spec_text(const RuntimeSpec& spec) {
    return display_text(
        fmt::format("{}@{}", runtime_kind_name(spec.kind), version_spec_to_string(spec.version)));
}

CliError no_installed_match(const RuntimeSpec& spec) {
    const std::string_view kind = runtime_kind_name(spec.kind);
    const std::string request = version_spec_to_string(spec.version);
    // The suggested command is quoted for the shell first and then escaped for display, so the
    // escaping covers the quoted text.
    return CliError(fmt::format("no installed {} matches `{}`.\n  Install it first: zv install {}",
                                kind, display_text(request),
                                display_text(shell_quote(fmt::format("{}@{}", kind, request)))));
}

}  // namespace zavlin
