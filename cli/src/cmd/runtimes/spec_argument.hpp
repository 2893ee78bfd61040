#pragma once
// The SPEC argument of `install`, `uninstall`, `use` and `pin`, how a spec is shown, and the
// error when no installed version matches one. A spec is typed text, maybe taken from a file of
// someone else's repository: wherever it is shown it is escaped for the terminal, line breaks
// included, so that it can neither drive the terminal nor begin a line.

#include <string>
#include <string_view>

#include "model/version_spec.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

// The spec `text` names; otherwise the error "invalid spec `{text}`" caused by the parse error.
Expected<RuntimeSpec, CliError> parse_spec_argument(std::string_view text);

// "{kind}@{request}", e.g. "node@lts", "node@20", "bun@latest".
std::string runtime_spec_text(const RuntimeSpec& spec);

// "no installed {kind} matches `{request}`." with the install command for the spec on the next
// line, quoted for the shell.
CliError no_installed_match(const RuntimeSpec& spec);

}  // namespace zavlin
