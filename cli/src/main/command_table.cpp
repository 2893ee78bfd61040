#include "main/command_table.hpp"

#include "cmd/projects/current.hpp"
#include "cmd/projects/exec.hpp"
#include "cmd/projects/ignore.hpp"
#include "cmd/projects/pin.hpp"
#include "cmd/projects/projects.hpp"
#include "cmd/projects/scan.hpp"
#include "cmd/projects/which.hpp"
#include "cmd/runtimes/install.hpp"
#include "cmd/runtimes/ls.hpp"
#include "cmd/runtimes/ls_remote.hpp"
#include "cmd/runtimes/uninstall.hpp"
#include "cmd/runtimes/use.hpp"
#include "cmd/security/audit.hpp"
#include "cmd/security/dashboard.hpp"
#include "cmd/setup/commands.hpp"
#include "cmd/setup/doctor.hpp"
#include "cmd/setup/rehash.hpp"
#include "cmd/setup/setup.hpp"
#include "cmd/setup/status.hpp"
#include "cmd/setup/uninstall_shell.hpp"

namespace zavlin {
namespace {

// Arguments shared by several commands.
constexpr ArgDef k_json = {.id = "json", .kind = ArgKind::flag, .help = "Emit JSON for scripting"};
constexpr ArgDef k_resolve_dir = {
    .id = "dir",
    .kind = ArgKind::option,
    .help = "Resolve as if run from this directory instead of the current one",
    .type = ValueType::path};

constexpr ArgDef k_install_args[] = {
    {.id = "spec",
     .kind = ArgKind::positional,
     .help = "`runtime@version`, where version may be exact, a range, `latest` or `lts`",
     .required = true},
    {.id = "json",
     .kind = ArgKind::flag,
     .help = "Emit one JSON object per line: download progress, then the result"},
};

constexpr ArgDef k_uninstall_args[] = {
    {.id = "spec",
     .kind = ArgKind::positional,
     .help = "`runtime@version`, exact version required",
     .required = true},
};

constexpr ArgDef k_ls_args[] = {
    {.id = "all", .kind = ArgKind::flag, .help = "Include runtime families with nothing installed"},
    {.id = "unused",
     .kind = ArgKind::flag,
     .help = "Show only versions no registered project resolves to",
     .conflicts_with = "all"},
    k_json,
};

constexpr ArgDef k_ls_remote_args[] = {
    {.id = "runtime",
     .kind = ArgKind::positional,
     .help = "Runtime family, e.g. `node`",
     .required = true},
    {.id = "lts", .kind = ArgKind::flag, .help = "Only long-term-support releases"},
    {.id = "line", .kind = ArgKind::option, .help = "Only one release line, e.g. `--line 18`"},
    {.id = "all",
     .kind = ArgKind::flag,
     .help = "Every release, however old",
     .conflicts_with = "limit"},
    {.id = "limit",
     .kind = ArgKind::option,
     .help = "Maximum number of versions to show",
     .type = ValueType::count,
     .default_value = "20"},
    k_json,
};

constexpr ArgDef k_use_args[] = {
    {.id = "spec", .kind = ArgKind::positional, .help = "`runtime@version`", .required = true},
};

constexpr ArgDef k_pin_args[] = {
    {.id = "specs",
     .kind = ArgKind::positional,
     .help = "One or more `runtime@version` specs",
     .required = true,
     .repeatable = true},
    {.id = "dir",
     .kind = ArgKind::option,
     .help = "Write to this directory instead of the current one",
     .type = ValueType::path},
};

constexpr ArgDef k_unpin_args[] = {
    {.id = "runtimes",
     .kind = ArgKind::positional,
     .help = "Runtimes to unpin. With none, every pin is removed",
     .repeatable = true},
    {.id = "dir",
     .kind = ArgKind::option,
     .help = "Act on this directory instead of the current one",
     .type = ValueType::path},
};

constexpr ArgDef k_which_args[] = {
    {.id = "executable",
     .kind = ArgKind::positional,
     .help = "Executable name: node, npm, npx, corepack, bun, bunx, deno, pnpm, yarn",
     .required = true},
    k_resolve_dir,
};

constexpr ArgDef k_current_args[] = {
    k_resolve_dir,
    {.id = "all", .kind = ArgKind::flag, .help = "Include runtimes nothing declared"},
    k_json,
};

constexpr ArgDef k_setup_args[] = {
    {.id = "shell",
     .kind = ArgKind::option,
     .help = "Shell to configure: zsh, bash or fish. Detected from $SHELL by default"},
    {.id = "no_rc",
     .kind = ArgKind::flag,
     .help = "Install the shims but do not touch any shell config file"},
    {.id = "no_runtime",
     .kind = ArgKind::flag,
     .help = "Do not install a runtime even when none is present"},
    {.id = "dry_run", .kind = ArgKind::flag, .help = "Say what would change and change nothing"},
    {.id = "json", .kind = ArgKind::flag, .help = "With --dry-run, emit JSON"},
};

constexpr ArgDef k_uninstall_shell_args[] = {
    {.id = "shell", .kind = ArgKind::option, .help = "Only clean this shell's config file"},
};

constexpr ArgDef k_scan_args[] = {
    {.id = "roots",
     .kind = ArgKind::positional,
     .help = "Directories to walk. Defaults to whatever was scanned last",
     .type = ValueType::path,
     .repeatable = true},
    {.id = "format",
     .kind = ArgKind::option,
     .help = "Output format",
     .type = ValueType::choice,
     .default_value = "table",
     .choices = k_output_format_choices},
    {.id = "json",
     .kind = ArgKind::flag,
     .help = "Shorthand for `--format=json`",
     .conflicts_with = "format"},
    {.id = "sizes",
     .kind = ArgKind::flag,
     .help = "Measure each project's node_modules (slow: walks every file in it)"},
    {.id = "hidden", .kind = ArgKind::flag, .help = "Include hidden directories"},
    {.id = "max_depth",
     .kind = ArgKind::option,
     .help = "Limit how deep to walk below each root",
     .type = ValueType::count},
    {.id = "excludes",
     .kind = ArgKind::option,
     .help = "Skip these directories entirely, this run only",
     .type = ValueType::path,
     .repeatable = true,
     .long_name = "exclude",
     .value_name = "DIR"},
};

constexpr ArgDef k_ignore_args[] = {
    {.id = "paths",
     .kind = ArgKind::positional,
     .help = "Directories to ignore",
     .type = ValueType::path,
     .repeatable = true},
    {.id = "list", .kind = ArgKind::flag, .help = "Show what is currently ignored"},
    {.id = "json", .kind = ArgKind::flag, .help = "With --list, emit JSON"},
    {.id = "clear",
     .kind = ArgKind::flag,
     .help = "Remove every ignore rule",
     .conflicts_with = "list"},
};

constexpr ArgDef k_unignore_args[] = {
    {.id = "paths",
     .kind = ArgKind::positional,
     .help = "Directories to stop ignoring",
     .type = ValueType::path,
     .required = true,
     .repeatable = true},
};

constexpr ArgDef k_audit_args[] = {
    {.id = "fail_on",
     .kind = ArgKind::option,
     .help = "Exit non-zero when something at or above this level is found",
     .type = ValueType::choice,
     .default_value = "never",
     .choices = k_fail_on_choices},
    k_json,
    {.id = "refresh",
     .kind = ArgKind::flag,
     .help = "Fetch fresh data even if the cache is still current"},
    {.id = "all", .kind = ArgKind::flag, .help = "Include informational findings"},
};

constexpr ArgDef k_json_only_args[] = {k_json};

constexpr ArgDef k_exec_args[] = {
    {.id = "executable",
     .kind = ArgKind::positional,
     .help = "The command to run",
     .required = true},
    {.id = "args",
     .kind = ArgKind::positional,
     .help = "Arguments passed through untouched",
     .type = ValueType::raw,
     .repeatable = true,
     .trailing = true},
};

constexpr Visibility k_shown = Visibility::shown;

constexpr CommandRow k_commands[] = {
    {"install", "Install a runtime, e.g. `zv install node@20.18.0`, `zv install node@lts`", k_shown,
     k_install_args, handler<Install, run_install>},
    {"uninstall", "Remove an installed runtime, e.g. `zv uninstall node@18.20.4`", k_shown,
     k_uninstall_args, handler<Uninstall, run_uninstall>},
    {"ls", "List installed runtimes", k_shown, k_ls_args, handler<Ls, run_ls>},
    {"ls-remote", "List versions available upstream", k_shown, k_ls_remote_args,
     handler<LsRemote, run_ls_remote>},
    {"use", "Set the global default version, e.g. `zv use node@20.18.0`", k_shown, k_use_args,
     handler<Use, run_use>},
    {"pin", "Pin runtimes for this project by writing `.zavlinrc`", k_shown, k_pin_args,
     handler<Pin, run_pin>},
    {"unpin", "Remove a project's `.zavlinrc` pins", k_shown, k_unpin_args,
     handler<Unpin, run_unpin>},
    {"which", "Print the path a shim would run for a command, e.g. `zv which node`", k_shown,
     k_which_args, handler<Which, run_which>},
    {"current", "Show every runtime resolved for a directory, and the file that decided it",
     k_shown, k_current_args, handler<Current, run_current>},
    {"setup", "Install the shims and add `~/.zavlin/bin` to your shell's PATH", k_shown,
     k_setup_args, handler<Setup, run_setup>},
    {"uninstall-shell", "Remove the shims and the zavlin block from your shell config", k_shown,
     k_uninstall_shell_args, handler<UninstallShell, run_uninstall_shell>},
    {"scan", "Find projects under a directory and record what they run on", k_shown, k_scan_args,
     handler<Scan, run_scan>},
    {"ignore", "Mark directories as not your projects, so scans skip them", k_shown, k_ignore_args,
     handler<Ignore, run_ignore>},
    {"unignore", "Start including a directory in scans again", k_shown, k_unignore_args,
     handler<Unignore, run_unignore>},
    {"audit", "Report end-of-life and known vulnerabilities across your projects", k_shown,
     k_audit_args, handler<Audit, run_audit>},
    {"rehash", "Rebuild the shim resolution cache", k_shown, {}, handler<Rehash, run_rehash>},
    {"doctor", "Diagnose PATH, shim integrity and cache staleness", k_shown, k_json_only_args,
     handler<Doctor, run_doctor>},
    {"status", "Print whether zavlin is wired into your shell, and where its files are", k_shown,
     k_json_only_args, handler<Status, run_status>},
    {"projects", "List registered projects without rescanning", k_shown, k_json_only_args,
     handler<Projects, run_projects>},
    {"dashboard",
     "Print the security posture as one JSON object",
     k_shown,
     {},
     handler<Dashboard, run_dashboard>},
    {"commands", "Show every zavlin command, with examples", k_shown, k_json_only_args,
     handler<Commands, run_commands>},
    {"__exec", "Resolve and run a command (used by the shim's slow path)", Visibility::hidden,
     k_exec_args, handler<Exec, run_exec>},
};

}  // namespace

std::span<const CommandRow> command_table() {
    return k_commands;
}

const ProgramDef& cli_program() {
    static const ProgramDef program = [] {
        ProgramDef def{
            .name = "zavlin",
            .version = ZAVLIN_VERSION,
            .about =
                "Manage Node, Bun, Deno and package managers \u2014 and see which of them "
                "stopped getting security patches",
            .commands = {},
        };
        for (const auto& row : k_commands) {
            def.commands.push_back({row.name, row.about, row.visibility, row.args});
        }
        return def;
    }();
    return program;
}

}  // namespace zavlin
