/*
 * Makes the newest installed version that satisfies a spec the global default for its kind. It
 * parses the spec, opens the core context, and asks best_installed_match for a version. It then
 * hands the resolved kind and exact version to switch_default, which also rebuilds the shim
 * database, and prints both outcomes.
 */
#include "cmd/runtimes/use.hpp"

#include <fmt/format.h>

#include "cmd/runtimes/spec_argument.hpp"
#include "model/installed.hpp"
#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "ui/rehash_line.hpp"
#include "workflow/core_context.hpp"
#include "workflow/default_switch.hpp"

namespace zavlin {

CommandResult run_use(const Use& args) {
    auto spec = parse_spec_argument(args.spec);
    if (!spec) return spec.error();
    auto context = open_core_context();
    if (!context) return CliError(context.error());

    // The newest installed version the request accepts.
    auto matched = best_installed_match(context->home, spec->kind, spec->version);
    if (!matched) return CliError(matched.error());
    // A lookup that succeeds but finds nothing goes to no_installed_match, which builds the
    // command's result from the spec.
    if (!*matched) return no_installed_match(*spec);
    const InstalledRuntime& runtime = **matched;
    const std::string version = version_to_string(runtime.version);

    // The default names the exact version, not the request.
    auto summary = switch_default(*context, runtime.kind, runtime.version);
    if (!summary) return CliError(summary.error());
    print_out(fmt::format("{} global default for {} is now v{}\n", green("ok"),
                          runtime_kind_name(runtime.kind), version));
    print_out(shim_db_rebuilt_line(summary->entries));
    return ExitStatus{0};
}

}  // namespace zavlin
