#include "cmd/projects/exec.hpp"

#include "cmd/projects/command_resolution.hpp"
#include "cmd/projects/project_folder.hpp"
#include "cmd/projects/replace_process.hpp"
#include "cmd/projects/target_dir.hpp"
#include "util/user_home.hpp"
#include "workflow/core_context.hpp"
#include "workflow/rehash.hpp"

namespace zavlin {

CommandResult run_exec(const Exec& args) {
    // The working folder exactly as inherited, then the context.
    auto dir = current_directory();
    if (!dir) return std::move(dir).error();
    auto context = open_core_context();
    if (!context) return CliError(context.error());

    // The executable, or why there is none.
    auto answer = resolve_runnable_command(*context, args.executable, *dir);
    if (!answer) return std::move(answer).error();

    // The enclosing project joins the registry, so the rebuilt cache covers it. A `node` call
    // never waits for another zavlin process: while one holds the registry's lock, the
    // registration and the rebuild are left to a later call, and the tool runs all the same.
    if (const auto project = nearest_project_folder(*dir, user_home_stop(context->user_home))) {
        if (auto registered = register_project_folder(context->home, *project); !registered)
            return CliError(registered.error());
    }

    // The next call takes the fast path; the tool runs whether or not this worked. A cache that
    // already says this is left alone.
    (void)rebuild_shim_db(*context, LockWait::skip_when_busy, ShimDbWrite::when_changed);

    // Become the tool.
    return replace_process(*answer->executable, args.args);
}

}  // namespace zavlin
