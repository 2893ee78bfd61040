/*
 * Implements `zv scan`. run_scan opens the core context and takes the roots: those given, made
 * real, or the ones the registry stored from the last scan. It builds ScanOptions from the
 * arguments and runs scan_projects. Warnings about skipped and unreadable folders go to standard
 * error, then the records are printed as JSON, CSV or a table. --json overrides --format. The
 * "Scanning…" line is printed for the table only, so machine-readable output stays alone on
 * standard output.
 */
#include "cmd/projects/scan.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <climits>

#include "cmd/projects/project_folder.hpp"
#include "cmd/projects/scan_report.hpp"
#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"
#include "util/real_path.hpp"
#include "workflow/core_context.hpp"
#include "workflow/scan.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// The roots given, made absolute; else the stored roots of the last scan.
Expected<std::vector<fs::path>, CliError> scan_roots(const CoreContext& context, const Scan& args) {
    // Any root that cannot be resolved stops the whole command, with that root's path and the
    // error.
    std::vector<fs::path> roots;
    if (!args.roots.empty()) {
        for (const fs::path& root : args.roots) {
            auto real = real_path(root);
            if (!real)
                return CliError(fmt::format("{}: {}", display_path(root), real.error().message()));
            roots.push_back(std::move(*real));
        }
        return roots;
    }
    auto registry = load_registry(context.home);
    if (!registry) return CliError(registry.error());
    // With no roots given and none stored, there is nothing to rescan.
    if (registry->scan_roots.empty())
        return CliError("nothing has been scanned yet. Try `zv scan ~/dev`.");
    return std::move(registry->scan_roots);
}

// Excludes that cannot be resolved are kept as given rather than failing. Following links is
// always off and ignore files are always honoured.
ScanOptions scan_options(const Scan& args) {
    ScanOptions options;
    for (const fs::path& exclude : args.excludes) {
        auto real = real_path(exclude);
        options.excludes.push_back(real ? std::move(*real) : exclude);
    }
    if (args.max_depth)
        options.max_depth = static_cast<unsigned>(std::min<std::size_t>(*args.max_depth, UINT_MAX));
    options.hidden = args.hidden;
    options.sizes = args.sizes;
    options.follow_links = false;
    options.ignore_files = true;
    return options;
}

}  // namespace

CommandResult run_scan(const Scan& args) {
    // Context, roots and excludes.
    auto context = open_core_context();
    if (!context) return CliError(context.error());
    auto roots = scan_roots(*context, args);
    if (!roots) return std::move(roots).error();
    const ScanOptions options = scan_options(args);

    // The status line, for people only.
    const OutputFormat format = args.json ? OutputFormat::json : args.format;
    if (format == OutputFormat::table)
        print_err(fmt::format("Scanning {}\u2026\n", join_paths(*roots)));

    // The scan records what it found and rehashes.
    auto outcome = scan_projects(*context, *roots, options);
    if (!outcome) return CliError(outcome.error());
    // Skipped folders are still reported even though their projects were not registered.
    for (const fs::path& skipped : outcome->skipped) warn_not_registered(skipped);
    for (const UnreadFolder& folder : outcome->unread)
        print_err(fmt::format("{} {}\n", yellow("warning:"), unread_folder_warning(folder)));

    // The chosen form.
    const CalendarDate today = today_utc();
    switch (format) {
        case OutputFormat::json: {
            // A failure to encode the JSON returns an error before anything reaches standard
            // output.
            auto text = encode_project_records(outcome->projects, "the scan results");
            if (!text) return CliError(text.error());
            print_out(*text + "\n");
            break;
        }
        case OutputFormat::csv:
            print_out(render_scan_csv(outcome->projects, today));
            break;
        case OutputFormat::table:
            print_out(render_scan_table(outcome->projects, *roots, today, outcome->visited,
                                        outcome->elapsed));
            break;
    }
    return ExitStatus{0};
}

}  // namespace zavlin
