#pragma once
// The SPEC argument of `install`, `uninstall` and `use`, and how a spec is shown.

#include <string>
#include <string_view>

#include "model/version_spec.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {

// The spec `text` names; otherwise the error "invalid spec `{text}`" caused by the parse error.
Expected<RuntimeSpec, CliError> parse_spec_argument(std::string_view text);

// "{kind}@{request}", e.g. "node@lts", "node@20", "bun@latest".
std::string runtime_spec_text(const RuntimeSpec& spec);

}  // namespace zavlin
