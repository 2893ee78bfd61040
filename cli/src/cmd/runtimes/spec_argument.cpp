#include "cmd/runtimes/spec_argument.hpp"

#include <fmt/format.h>

namespace zavlin {

Expected<RuntimeSpec, CliError> parse_spec_argument(std::string_view text) {
    auto spec = parse_runtime_spec(text);
    if (!spec) return CliError(spec.error()).context(fmt::format("invalid spec `{}`", text));
    return std::move(*spec);
}

std::string runtime_spec_text(const RuntimeSpec& spec) {
    return fmt::format("{}@{}", runtime_kind_name(spec.kind), version_spec_to_string(spec.version));
}

}  // namespace zavlin
