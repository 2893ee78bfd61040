#include "view/command_catalogue.hpp"

namespace zavlin {

std::string_view group_name(CommandGroup group) {
    switch (group) {
        case CommandGroup::runtimes:
            return "Runtimes";
        case CommandGroup::projects:
            return "Projects";
        case CommandGroup::security:
            return "Security";
        case CommandGroup::setup:
            return "Setup and diagnostics";
    }
    return "";
}

std::string_view group_json_name(CommandGroup group) {
    switch (group) {
        case CommandGroup::runtimes:
            return "runtimes";
        case CommandGroup::projects:
            return "projects";
        case CommandGroup::security:
            return "security";
        case CommandGroup::setup:
            return "setup";
    }
    return "";
}

std::span<const CommandDoc> command_catalogue() {
    // The reference order is not the dispatch order: `dashboard` comes before `audit`, and
    // `commands` opens the last group.
    static const CommandDoc catalogue[] = {
        {.name = "install",
         .usage = "zv install <runtime@version> [--json]",
         .summary = "Install a runtime.",
         .detail = "The version can be exact, a range, `latest` or `lts`. Every download is "
                   "checked against the publisher's own SHA256 before it is unpacked.",
         .examples = {"zv install node@lts", "zv install node@20.18.0", "zv install bun@latest"},
         .group = CommandGroup::runtimes},
        {.name = "uninstall",
         .usage = "zv uninstall <runtime@version>",
         .summary = "Remove an installed runtime.",
         .detail = "The version must be exact \u2014 deleting the highest match of a range is not "
                   "something anyone means.",
         .examples = {"zv uninstall node@18.20.4"},
         .group = CommandGroup::runtimes},
        {.name = "ls",
         .usage = "zv ls [--all] [--unused] [--json]",
         .summary = "List what is installed.",
         .detail = "The global default is marked with a star. `--unused` shows only versions no "
                   "registered project resolves to.",
         .examples = {"zv ls", "zv ls --unused", "zv ls --json"},
         .group = CommandGroup::runtimes},
        {.name = "ls-remote",
         .usage = "zv ls-remote <runtime> [--lts] [--line N] [--all] [--limit N]",
         .summary = "List versions available upstream.",
         .detail = "Already-installed versions are ticked, and versions whose line no longer gets "
                   "security patches are marked end of life. Twenty newest by default; `--line 18` "
                   "shows one older line in full, `--all` shows everything. Cached for an hour.",
         .examples = {"zv ls-remote node --lts", "zv ls-remote node --line 18",
                      "zv ls-remote bun --limit 5"},
         .group = CommandGroup::runtimes},
        {.name = "use",
         .usage = "zv use <runtime@version>",
         .summary = "Set the global default.",
         .detail = "This is what runs in any directory that does not declare a version of its own.",
         .examples = {"zv use node@lts", "zv use node@20.18.0"},
         .group = CommandGroup::runtimes},
        {.name = "pin",
         .usage = "zv pin <runtime@version>...",
         .summary = "Pin this project by writing `.zavlinrc`.",
         .detail = "Commit the file and everyone on the team lands on the same version. Several "
                   "runtimes can be pinned at once.",
         .examples = {"zv pin node@20.18.0", "zv pin node@20.18.0 pnpm@9.12.0"},
         .group = CommandGroup::projects},
        {.name = "unpin",
         .usage = "zv unpin [runtime]... [--dir DIR]",
         .summary = "Remove this project's pins.",
         .detail = "With no runtime named, every pin goes and the `.zavlinrc` file is deleted "
                   "rather than left behind empty. Afterwards the project falls back to whatever "
                   "else declares a version, or to the global default.",
         .examples = {"zv unpin", "zv unpin pnpm"},
         .group = CommandGroup::projects},
        {.name = "current",
         .usage = "zv current [--all] [--json]",
         .summary = "Show what runs here, and which file decided it.",
         .detail =
             "This is the command that answers \"why am I on the wrong version?\". It exits "
             "non-zero when a declared runtime cannot run, so it works as a check in a script.",
         .examples = {"zv current", "zv current --json"},
         .group = CommandGroup::projects},
        {.name = "which",
         .usage = "zv which <command>",
         .summary = "Print the path a shim would run.",
         .detail = "The path alone goes to stdout, so it can be used in scripts.",
         .examples = {"zv which node", "zv which pnpm"},
         .group = CommandGroup::projects},
        {.name = "scan",
         .usage = "zv scan [path]... [--sizes] [--exclude DIR] [--json|--format=csv]",
         .summary = "Find projects and record what they run on.",
         .detail = "Skips node_modules and respects .gitignore. With no path, it repeats the last "
                   "scan. `--sizes` also measures node_modules, which is slow. Each scan replaces "
                   "the inventory with what it found.",
         .examples = {"zv scan ~/dev", "zv scan --format=csv > projects.csv"},
         .group = CommandGroup::projects},
        {.name = "ignore",
         .usage = "zv ignore <path>... | --list [--json] | --clear",
         .summary = "Mark directories as not your projects.",
         .detail = "For a tree that carries a package.json without being something you work on. "
                   "Ignored directories are skipped by every future scan.",
         .examples = {"zv ignore ~/dev/vendor-samples", "zv ignore --list"},
         .group = CommandGroup::projects},
        {.name = "unignore",
         .usage = "zv unignore <path>...",
         .summary = "Start including a directory again.",
         .detail = "Run a scan afterwards to pick it back up.",
         .examples = {"zv unignore ~/dev/vendor-samples"},
         .group = CommandGroup::projects},
        {.name = "projects",
         .usage = "zv projects [--json]",
         .summary = "List registered projects without rescanning.",
         .detail = "Reads what the last scan recorded. Fast, and safe to call repeatedly \u2014 "
                   "`zv scan` is the one that walks the disk.",
         .examples = {"zv projects", "zv projects --json"},
         .group = CommandGroup::projects},
        {.name = "dashboard",
         .usage = "zv dashboard",
         .summary = "Print the whole security posture as one JSON object.",
         .detail = "For an interface that wants the summary in a single call. There is no human "
                   "rendering of this: `zv audit` is that, and better.",
         .examples = {"zv dashboard"},
         .group = CommandGroup::security},
        {.name = "commands",
         .usage = "zv commands [--json]",
         .summary = "Show every zavlin command, with examples.",
         .detail = "The same reference the app displays, from the same source.",
         .examples = {"zv commands", "zv commands --json"},
         .group = CommandGroup::setup},
        {.name = "audit",
         .usage = "zv audit [--fail-on=LEVEL] [--all] [--refresh] [--json]",
         .summary = "Report end-of-life and known vulnerabilities.",
         .detail = "Ordered by what deserves attention first. `--fail-on=critical` exits non-zero, "
                   "which is what makes it usable as a CI gate or a pre-commit hook. Works offline "
                   "against cached data, and says how old that data is.",
         .examples = {"zv audit", "zv audit --fail-on=critical", "zv audit --all"},
         .group = CommandGroup::security},
        {.name = "setup",
         .usage = "zv setup [--shell zsh|bash|fish] [--no-rc] [--no-runtime] [--dry-run] [--json]",
         .summary = "Install the shims and put them on your PATH.",
         .detail = "Writes a delimited block into your shell config, and never appends twice. "
                   "Installs a runtime if none is present, because shims with nothing behind them "
                   "make every `node` call fail. `--dry-run` says what would change.",
         .examples = {"zv setup", "zv setup --shell fish"},
         .group = CommandGroup::setup},
        {.name = "uninstall-shell",
         .usage = "zv uninstall-shell [--shell SHELL]",
         .summary = "Remove the shims and the shell block.",
         .detail = "Leaves installed runtimes alone; delete ~/.zavlin to remove those too.",
         .examples = {"zv uninstall-shell"},
         .group = CommandGroup::setup},
        {.name = "status",
         .usage = "zv status [--json]",
         .summary = "Is zavlin wired into your shell, and where are its files?",
         .detail = "Reports facts rather than grading them \u2014 which shell, which config file, "
                   "where the binaries live. `zv doctor` is the one that checks and complains.",
         .examples = {"zv status", "zv status --json"},
         .group = CommandGroup::setup},
        {.name = "doctor",
         .usage = "zv doctor [--json]",
         .summary = "Diagnose PATH, shim integrity and cache staleness.",
         .detail = "Names the specific problem and the command that fixes it. Exits non-zero when "
                   "anything is wrong.",
         .examples = {"zv doctor"},
         .group = CommandGroup::setup},
        {.name = "rehash",
         .usage = "zv rehash",
         .summary = "Rebuild the shim resolution cache.",
         .detail = "Rarely needed by hand: every command that changes an answer rebuilds it. Reach "
                   "for this after editing config files directly.",
         .examples = {"zv rehash"},
         .group = CommandGroup::setup},
    };
    return catalogue;
}

}  // namespace zavlin
