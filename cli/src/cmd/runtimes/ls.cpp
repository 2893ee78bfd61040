/*
 * Renders `zv ls`: the installed runtimes as one table per kind, or the versions nothing uses with
 * the space they would free. run_ls opens the core context, loads either the unused views or all
 * runtime views, and turns them into JSON or text. Errors from the context, the view loading or
 * the JSON conversion come back as a CliError. On success it prints the text and returns exit
 * status 0.
 */
#include "cmd/runtimes/ls.hpp"

#include <fmt/format.h>

#include <numeric>

#include "ui/bytes.hpp"
#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"
#include "ui/table.hpp"
#include "view/runtime_view_json.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {
namespace {

// "current" gives a blank cell and "eol" is red; any other value, such as "eol-soon" or "unknown",
// is yellow.
std::string support_cell(const std::string& support) {
    if (support == "current") return "";
    if (support == "eol") return red(support);
    return yellow(support);
}

// Joins the tags, so an LTS name plus rosetta gives "LTS jod, rosetta". The result is dimmed even
// when empty, so on a terminal the empty cell still carries escape codes and the table pads out to
// it.
std::string tags_cell(const RuntimeView& view) {
    std::string tags;
    if (view.lts) tags = "LTS " + *view.lts;
    if (view.rosetta) tags += tags.empty() ? "rosetta" : ", rosetta";
    return dim(tags);
}

// The cells follow the header order in render_installed. A non-default row gets a space rather
// than an empty cell, which keeps the marker column in place.
std::vector<std::string> installed_row(const RuntimeView& view) {
    return {
        view.is_default ? green("*") : std::string(" "),
        view.version,
        format_bytes(view.size_bytes),
        support_cell(view.support),
        view.used_by > 0 ? dim(fmt::format("{} projects", view.used_by)) : dim("unused"),
        tags_cell(view),
    };
}

}  // namespace

// Groups by walking the fixed kind list, so kinds print in that order whatever the input order.
// Rows within a kind keep the input order, and a view whose runtime names no known kind is never
// printed.
std::string render_installed(std::span<const RuntimeView> views, bool all) {
    // Checked first, so an empty inventory prints no footer.
    if (views.empty()) return "No runtimes installed yet. Try `zv install node@lts`.\n";
    std::string out;
    for (const RuntimeKind kind : k_all_kinds) {
        const std::string_view name = runtime_kind_name(kind);
        std::vector<std::vector<std::string>> rows;
        for (const RuntimeView& view : views)
            if (view.runtime == name) rows.push_back(installed_row(view));
        if (rows.empty()) {
            // Without `all`, a kind with no versions prints nothing at all.
            if (all) out += bold(name) + "\n  " + dim("(none installed)") + "\n";
            continue;
        }
        out += bold(name) + "\n";
        out += indented(render_table({"", "version", "size", "support", "used by", ""}, rows));
    }
    // The footer is printed even when no view is the default.
    out += dim("* = global default") + "\n";
    return out;
}

std::string render_unused(std::span<const UnusedRuntimeView> rows) {
    if (rows.empty()) return green("ok") + " every installed version is in use or is a default.\n";
    std::vector<std::vector<std::string>> cells;
    for (const UnusedRuntimeView& row : rows)
        cells.push_back(
            {row.runtime, row.version, format_bytes(row.size_bytes), dim(display_text(row.path))});
    // The explicit std::uint64_t start value makes the sum 64-bit rather than int.
    const std::uint64_t freed = std::accumulate(
        rows.begin(), rows.end(), std::uint64_t{0},
        [](std::uint64_t sum, const UnusedRuntimeView& row) { return sum + row.size_bytes; });
    std::string out = render_table({"runtime", "version", "size", "path"}, cells);
    out +=
        fmt::format("\n{} version(s) no registered project resolves to \u00b7 {} would be freed\n",
                    rows.size(), format_bytes(freed));
    out += dim("A project zavlin has never scanned does not count as a user \u2014 scan first if "
               "unsure.") +
           "\n";
    return out;
}

// The `--unused` branch returns before the full views are loaded, so `--all` has no effect there.
CommandResult run_ls(const Ls& args) {
    auto context = open_core_context();
    if (!context) return CliError(context.error());

    if (args.unused) {
        auto rows = unused_runtime_views(*context);
        if (!rows) return CliError(rows.error());
        auto text = args.json ? json_document_text(*rows, "unused runtimes")
                              : Expected<std::string, CliError>(render_unused(*rows));
        // A failed JSON conversion is returned as the command result.
        if (!text) return std::move(text).error();
        print_out(*text);
        return ExitStatus{0};
    }

    auto views = runtime_views(*context);
    if (!views) return CliError(views.error());
    auto text = args.json ? json_document_text(*views, "runtimes")
                          : Expected<std::string, CliError>(render_installed(*views, args.all));
    if (!text) return std::move(text).error();
    print_out(*text);
    return ExitStatus{0};
}

}  // namespace zavlin
