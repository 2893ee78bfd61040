#include "cmd/projects/which.hpp"

#include <fmt/format.h>

#include "cmd/projects/command_resolution.hpp"
#include "cmd/projects/resolution_problem.hpp"
#include "cmd/projects/target_dir.hpp"
#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {

CommandResult run_which(const Which& args) {
    // The folder, then the context.
    auto dir = resolve_target_dir(args.dir);
    if (!dir) return std::move(dir).error();
    auto context = open_core_context();
    if (!context) return CliError(context.error());

    // The command's answer; with nothing to run, the explanation is the whole error.
    auto answer = resolve_runnable_command(*context, args.executable, *dir);
    if (!answer) return std::move(answer).error();

    // The path as joined (not resolved further), and where its version was declared.
    print_out(display_path(*answer->executable) + "\n");
    const Declaration* declaration = answer->resolution.declaration();
    if (declaration != nullptr) {
        const std::string origin =
            fmt::format("  {} {}\n", dim("from"), default_origin_label(*declaration));
        print_err(origin);
    }
    return ExitStatus{0};
}

}  // namespace zavlin
