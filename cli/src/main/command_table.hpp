/*
 * Each command's arguments are declared as an array of BoundArg, each made by arg<&X::field> so
 * that it pairs an ArgDef with the record field its values land in, and command_row splits that
 * array at compile time into the definitions the parser reads and the readers that store values.
 * Because rows differ in record type and argument count, the table is a std::tuple rather than an
 * array, and the variant of records is derived from it in the same order. Arguments used by
 * several commands are single ArgDef constants reused in each array. Commands without arguments,
 * such as rehash and dashboard, use the command_row overload that takes no array.
 */
#pragma once
// The command table: one row per subcommand, in dispatch order (which is also the order of the
// help listing), holding its name, help line, arguments and handler. Every argument is bound to
// the field of the command's record that receives its values. The rest is derived from the
// table: the parser's definition with the help, the record of the chosen command (`Subcommand`),
// reading the parsed values into it, and the dispatch.
//
// Adding a command: its record and `CommandResult run_x(const X& args);` in its own file under
// the cmd/ folder of its group, its arguments and row below, and its reference entry in the
// core's command catalogue (a test holds the catalogue to the table field by field).

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <variant>

#include "args/arg_parser.hpp"
#include "args/arg_reader.hpp"
#include "args/bound_arg.hpp"
#include "args/value_choices.hpp"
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
#include "main/command_row.hpp"
#include "ui/cli_error.hpp"

namespace zavlin {
namespace command_args {

// Arguments shared by several commands.
inline constexpr ArgDef k_json = {
    .id = "json", .kind = ArgKind::flag, .help = "Emit JSON for scripting"};
// Used by which and current alike, so both read the directory option the same way; pin and unpin
// declare their own dir with the same id, but with help text that says the directory is written to
// or acted on rather than resolved from.
inline constexpr ArgDef k_resolve_dir = {
    .id = "dir",
    .kind = ArgKind::option,
    .help = "Resolve as if run from this directory instead of the current one",
    .type = ValueType::path};

// The array's order is the order in which the parser takes the arguments and the help lists them.
// json has its own help here instead of k_json's, because install's JSON output is one object per
// line, with progress followed by the result, rather than a single object.
inline constexpr BoundArg<Install> k_install[] = {
    arg<&Install::spec>(
        {.id = "spec",
         .kind = ArgKind::positional,
         .help = "`runtime@version`, where version may be exact, a range, `latest` or `lts`",
         .required = true}),
    arg<&Install::json>(
        {.id = "json",
         .kind = ArgKind::flag,
         .help = "Emit one JSON object per line: download progress, then the result"}),
};

// The help asks for an exact version here, where install also accepts ranges, `latest` and `lts`;
// the definition itself does not check the form of the spec, so any such check is left to the
// handler.
inline constexpr BoundArg<Uninstall> k_uninstall[] = {
    arg<&Uninstall::spec>({.id = "spec",
                           .kind = ArgKind::positional,
                           .help = "`runtime@version`, exact version required",
                           .required = true}),
};

// conflicts_with names the other argument by its id, not by its flag. The test requires every
// conflicts_with to match an id of the same command, so renaming all means renaming it here as
// well.
inline constexpr BoundArg<Ls> k_ls[] = {
    arg<&Ls::all>({.id = "all",
                   .kind = ArgKind::flag,
                   .help = "Include runtime families with nothing installed"}),
    arg<&Ls::unused>({.id = "unused",
                      .kind = ArgKind::flag,
                      .help = "Show only versions no registered project resolves to",
                      .conflicts_with = "all"}),
    arg<&Ls::json>(k_json),
};

// runtime is the only positional, as in `ls-remote node --lts --limit 5`. limit's default is given
// as text, "20", in the same form a user would type it. all conflicts with limit, and line takes a
// free word such as `18`.
inline constexpr BoundArg<LsRemote> k_ls_remote[] = {
    arg<&LsRemote::runtime>({.id = "runtime",
                             .kind = ArgKind::positional,
                             .help = "Runtime family, e.g. `node`",
                             .required = true}),
    arg<&LsRemote::lts>(
        {.id = "lts", .kind = ArgKind::flag, .help = "Only long-term-support releases"}),
    arg<&LsRemote::line>(
        {.id = "line", .kind = ArgKind::option, .help = "Only one release line, e.g. `--line 18`"}),
    arg<&LsRemote::all>({.id = "all",
                         .kind = ArgKind::flag,
                         .help = "Every release, however old",
                         .conflicts_with = "limit"}),
    arg<&LsRemote::limit>({.id = "limit",
                           .kind = ArgKind::option,
                           .help = "Maximum number of versions to show",
                           .type = ValueType::count,
                           .default_value = "20"}),
    arg<&LsRemote::json>(k_json),
};

// Only the spec, and it is required. Because `use` sets the global default, it has no directory
// option, unlike pin.
inline constexpr BoundArg<Use> k_use[] = {
    arg<&Use::spec>(
        {.id = "spec", .kind = ArgKind::positional, .help = "`runtime@version`", .required = true}),
};

// specs is both required and repeatable, so every word given lands in the one field and at least
// one must be there. For example, `pin node@20 pnpm@9` fills it with two specs.
inline constexpr BoundArg<Pin> k_pin[] = {
    arg<&Pin::specs>({.id = "specs",
                      .kind = ArgKind::positional,
                      .help = "One or more `runtime@version` specs",
                      .required = true,
                      .repeatable = true}),
    arg<&Pin::dir>({.id = "dir",
                    .kind = ArgKind::option,
                    .help = "Write to this directory instead of the current one",
                    .type = ValueType::path}),
};

// runtimes repeats but is not required: `unpin` with no words is the case the help describes as
// removing every pin, so the handler must read an empty list as all runtimes rather than none.
inline constexpr BoundArg<Unpin> k_unpin[] = {
    arg<&Unpin::runtimes>({.id = "runtimes",
                           .kind = ArgKind::positional,
                           .help = "Runtimes to unpin. With none, every pin is removed",
                           .repeatable = true}),
    arg<&Unpin::dir>({.id = "dir",
                      .kind = ArgKind::option,
                      .help = "Act on this directory instead of the current one",
                      .type = ValueType::path}),
};

// The list of executable names exists only in the help text; the definition accepts any word as
// the executable.
inline constexpr BoundArg<Which> k_which[] = {
    arg<&Which::executable>(
        {.id = "executable",
         .kind = ArgKind::positional,
         .help = "Executable name: node, npm, npx, corepack, bun, bunx, deno, pnpm, yarn",
         .required = true}),
    arg<&Which::dir>(k_resolve_dir),
};

// dir comes first, so it is also listed first in help. all and json are independent flags with no
// conflict declared between them.
inline constexpr BoundArg<Current> k_current[] = {
    arg<&Current::dir>(k_resolve_dir),
    arg<&Current::all>(
        {.id = "all", .kind = ArgKind::flag, .help = "Include runtimes nothing declared"}),
    arg<&Current::json>(k_json),
};

// Ids use underscores (no_rc, dry_run), while the help text refers to the flag as `--dry-run`.
// json is described as working only with dry_run, but nothing in the definition ties the two
// together, so the handler alone decides what json does without it.
inline constexpr BoundArg<Setup> k_setup[] = {
    arg<&Setup::shell>(
        {.id = "shell",
         .kind = ArgKind::option,
         .help = "Shell to configure: zsh, bash or fish. Detected from $SHELL by default"}),
    arg<&Setup::no_rc>({.id = "no_rc",
                        .kind = ArgKind::flag,
                        .help = "Install the shims but do not touch any shell config file"}),
    arg<&Setup::no_runtime>({.id = "no_runtime",
                             .kind = ArgKind::flag,
                             .help = "Do not install a runtime even when none is present"}),
    arg<&Setup::dry_run>({.id = "dry_run",
                          .kind = ArgKind::flag,
                          .help = "Say what would change and change nothing"}),
    arg<&Setup::json>({.id = "json", .kind = ArgKind::flag, .help = "With --dry-run, emit JSON"}),
};

// shell is optional: with it only that shell's config file is cleaned, and without it the handler
// is not limited to one shell.
inline constexpr BoundArg<UninstallShell> k_uninstall_shell[] = {
    arg<&UninstallShell::shell>(
        {.id = "shell", .kind = ArgKind::option, .help = "Only clean this shell's config file"}),
};

// format is a choice among k_output_format_choices with the default "table", and the test requires
// that default to parse as one of the choices. json conflicts with format and stands for
// `--format=json`. excludes keeps its field name but is typed as `--exclude DIR`, once per
// directory, through long_name and value_name. roots may be empty, which the help says means the
// roots scanned last.
inline constexpr BoundArg<Scan> k_scan[] = {
    arg<&Scan::roots>({.id = "roots",
                       .kind = ArgKind::positional,
                       .help = "Directories to walk. Defaults to whatever was scanned last",
                       .type = ValueType::path,
                       .repeatable = true}),
    arg<&Scan::format>({.id = "format",
                        .kind = ArgKind::option,
                        .help = "Output format",
                        .type = ValueType::choice,
                        .default_value = "table",
                        .choices = k_output_format_choices}),
    arg<&Scan::json>({.id = "json",
                      .kind = ArgKind::flag,
                      .help = "Shorthand for `--format=json`",
                      .conflicts_with = "format"}),
    arg<&Scan::sizes>(
        {.id = "sizes",
         .kind = ArgKind::flag,
         .help = "Measure each project's node_modules (slow: walks every file in it)"}),
    arg<&Scan::hidden>(
        {.id = "hidden", .kind = ArgKind::flag, .help = "Include hidden directories"}),
    arg<&Scan::max_depth>({.id = "max_depth",
                           .kind = ArgKind::option,
                           .help = "Limit how deep to walk below each root",
                           .type = ValueType::count}),
    arg<&Scan::excludes>({.id = "excludes",
                          .kind = ArgKind::option,
                          .help = "Skip these directories entirely, this run only",
                          .type = ValueType::path,
                          .repeatable = true,
                          .long_name = "exclude",
                          .value_name = "DIR"}),
};

// paths is optional, so `ignore --list` and `ignore --clear` need no directory. clear and list may
// not be combined, and json is described only for use with list.
inline constexpr BoundArg<Ignore> k_ignore[] = {
    arg<&Ignore::paths>({.id = "paths",
                         .kind = ArgKind::positional,
                         .help = "Directories to ignore",
                         .type = ValueType::path,
                         .repeatable = true}),
    arg<&Ignore::list>(
        {.id = "list", .kind = ArgKind::flag, .help = "Show what is currently ignored"}),
    arg<&Ignore::json>({.id = "json", .kind = ArgKind::flag, .help = "With --list, emit JSON"}),
    arg<&Ignore::clear>({.id = "clear",
                         .kind = ArgKind::flag,
                         .help = "Remove every ignore rule",
                         .conflicts_with = "list"}),
};

// Required and repeatable, so at least one directory must be given; each one is taken as a path.
inline constexpr BoundArg<Unignore> k_unignore[] = {
    arg<&Unignore::paths>({.id = "paths",
                           .kind = ArgKind::positional,
                           .help = "Directories to stop ignoring",
                           .type = ValueType::path,
                           .required = true,
                           .repeatable = true}),
};

// fail_on is a choice whose default, "never", must be among k_fail_on_choices, which the test
// checks. refresh and all are plain flags with no conflicts declared.
inline constexpr BoundArg<Audit> k_audit[] = {
    arg<&Audit::fail_on>({.id = "fail_on",
                          .kind = ArgKind::option,
                          .help = "Exit non-zero when something at or above this level is found",
                          .type = ValueType::choice,
                          .default_value = "never",
                          .choices = k_fail_on_choices}),
    arg<&Audit::json>(k_json),
    arg<&Audit::refresh>({.id = "refresh",
                          .kind = ArgKind::flag,
                          .help = "Fetch fresh data even if the cache is still current"}),
    arg<&Audit::all>(
        {.id = "all", .kind = ArgKind::flag, .help = "Include informational findings"}),
};

// These commands take only the shared json flag. Each still needs its own array because BoundArg
// is typed by the record it fills.
inline constexpr BoundArg<Doctor> k_doctor[] = {arg<&Doctor::json>(k_json)};
inline constexpr BoundArg<Status> k_status[] = {arg<&Status::json>(k_json)};
inline constexpr BoundArg<Projects> k_projects[] = {arg<&Projects::json>(k_json)};
inline constexpr BoundArg<Commands> k_commands[] = {arg<&Commands::json>(k_json)};

// args is the trailing, repeatable, raw positional: every word after executable goes into it
// untouched. Flags meant for the program being run, as in `__exec node --version`, are therefore
// passed on rather than parsed as zavlin's own.
inline constexpr BoundArg<Exec> k_exec[] = {
    arg<&Exec::executable>({.id = "executable",
                            .kind = ArgKind::positional,
                            .help = "The command to run",
                            .required = true}),
    arg<&Exec::args>({.id = "args",
                      .kind = ArgKind::positional,
                      .help = "Arguments passed through untouched",
                      .type = ValueType::raw,
                      .repeatable = true,
                      .trailing = true}),
};

}  // namespace command_args

// Every subcommand, in dispatch order.
inline constexpr std::tuple k_command_table{
    command_row("install",
                "Install a runtime, e.g. `zv install node@20.18.0`, `zv install node@lts`",
                run_install, command_args::k_install),
    command_row("uninstall", "Remove an installed runtime, e.g. `zv uninstall node@18.20.4`",
                run_uninstall, command_args::k_uninstall),
    command_row("ls", "List installed runtimes", run_ls, command_args::k_ls),
    command_row("ls-remote", "List versions available upstream", run_ls_remote,
                command_args::k_ls_remote),
    command_row("use", "Set the global default version, e.g. `zv use node@20.18.0`", run_use,
                command_args::k_use),
    command_row("pin", "Pin runtimes for this project by writing `.zavlinrc`", run_pin,
                command_args::k_pin),
    command_row("unpin", "Remove a project's `.zavlinrc` pins", run_unpin, command_args::k_unpin),
    command_row("which", "Print the path a shim would run for a command, e.g. `zv which node`",
                run_which, command_args::k_which),
    command_row("current",
                "Show every runtime resolved for a directory, and the file that decided it",
                run_current, command_args::k_current),
    command_row("setup", "Install the shims and add `~/.zavlin/bin` to your shell's PATH",
                run_setup, command_args::k_setup),
    command_row("uninstall-shell", "Remove the shims and the zavlin block from your shell config",
                run_uninstall_shell, command_args::k_uninstall_shell),
    command_row("scan", "Find projects under a directory and record what they run on", run_scan,
                command_args::k_scan),
    command_row("ignore", "Mark directories as not your projects, so scans skip them", run_ignore,
                command_args::k_ignore),
    command_row("unignore", "Start including a directory in scans again", run_unignore,
                command_args::k_unignore),
    command_row("audit", "Report end-of-life and known vulnerabilities across your projects",
                run_audit, command_args::k_audit),
    command_row("rehash", "Rebuild the shim resolution cache", run_rehash),
    command_row("doctor", "Diagnose PATH, shim integrity and cache staleness", run_doctor,
                command_args::k_doctor),
    command_row("status", "Print whether zavlin is wired into your shell, and where its files are",
                run_status, command_args::k_status),
    command_row("projects", "List registered projects without rescanning", run_projects,
                command_args::k_projects),
    command_row("dashboard", "Print the security posture as one JSON object", run_dashboard),
    command_row("commands", "Show every zavlin command, with examples", run_commands,
                command_args::k_commands),
    command_row("__exec", "Resolve and run a command (used by the shim's slow path)", run_exec,
                command_args::k_exec, Visibility::hidden),
};

namespace detail {

// The primary template is declared but never defined; only the std::tuple specialisation exists,
// so applying it to any other type fails to compile.
template <class Table>
struct RecordsOf;
// Expands the rows in tuple order into one variant alternative each, so alternative i always holds
// row i's record. read_row and run_row in the .cpp index both by the same i, which keeps reading
// and dispatch in step.
template <class... Rows>
struct RecordsOf<std::tuple<Rows...>> {
    using type = std::variant<typename Rows::Record...>;
};

}  // namespace detail

// The chosen subcommand with its values: the record of one row, alternatives in table order.
using Subcommand = detail::RecordsOf<std::remove_const_t<decltype(k_command_table)>>::type;

// The program's definition as the parser and the help printer take it: name "zavlin", version,
// description, and one command per row of the table, in table order. Built once.
const ProgramDef& cli_program();

// The record of row `row` (the parser's command index) with the values `reader` holds; a
// required value that is absent is left empty and recorded as the reader's error.
Subcommand read_subcommand(std::size_t row, ArgReader& reader);

// Runs the handler of the row whose record `command` holds and returns its outcome.
CommandResult dispatch(const Subcommand& command);

}  // namespace zavlin
