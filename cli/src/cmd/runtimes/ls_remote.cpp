/*
 * Lists the releases a runtime's publisher offers. select_remote_views filters the newest-first
 * views by LTS, line and limit, and render_remote prints the selection as a table. When the limit
 * cut releases away, a note lists every line and suggests a `--line` example. run_ls_remote parses
 * the kind, opens the core context and loads the views. It then prints the shown views as JSON, or
 * as text built from both the full list and the selection.
 */
#include "cmd/runtimes/ls_remote.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"
#include "ui/table.hpp"
#include "view/runtime_view_json.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {
namespace {

// The example line when every line has a printed release.
constexpr std::string_view k_fallback_line = "18.x";

// Unlike the `ls` version, this one prints words. "current", "unknown" and any other value give an
// empty cell, which the table drops when it trails the row.
std::string support_cell(const std::string& support) {
    if (support == "eol") return red("end of life");
    if (support == "eol-soon") return yellow("support ending");
    if (support == "maintenance") return dim("security fixes only");
    return "";
}

// A missing date prints blank. Column order matches the header in render_remote.
std::vector<std::string> remote_row(const RemoteVersionView& view) {
    return {
        view.installed ? green("\u2713") : std::string(" "),
        view.version,
        view.date.value_or(""),
        view.lts ? "LTS " + *view.lts : std::string(),
        support_cell(view.support),
        view.security ? red("security release") : std::string(),
    };
}

bool has_line(std::span<const RemoteVersionView> views, const std::string& line) {
    return std::any_of(views.begin(), views.end(),
                       [&](const RemoteVersionView& view) { return view.line == line; });
}

// Collects the distinct lines in first-seen order across all views. The example is the first line
// with no shown release: showing 23.1.0, 22.11.0 and 20.18.0 out of five suggests 19.x. When every
// line has a shown release, the example stays 18.x.
std::string truncation_note(RuntimeKind kind, std::span<const RemoteVersionView> all_views,
                            std::span<const RemoteVersionView> shown) {
    std::vector<std::string> lines;
    for (const RemoteVersionView& view : all_views)
        if (std::find(lines.begin(), lines.end(), view.line) == lines.end())
            lines.push_back(view.line);
    std::string example(k_fallback_line);
    for (const std::string& line : lines) {
        if (!has_line(shown, line)) {
            example = line;
            break;
        }
    }
    return dim(fmt::format("showing {} of {} releases. Lines: {}\n  One line in full: zv ls-remote "
                           "{} --line {}",
                           shown.size(), all_views.size(), fmt::join(lines, ", "),
                           runtime_kind_name(kind), example)) +
           "\n";
}

}  // namespace

// Strips every trailing ".x" before adding one, so "18.x.x" becomes "18" and then "18.x". An empty
// value gives ".x".
std::string wanted_line(std::string_view value) {
    while (value.ends_with(".x")) value.remove_suffix(2);
    return std::string(value) + ".x";
}

std::vector<RemoteVersionView> select_remote_views(std::span<const RemoteVersionView> views,
                                                   const LsRemote& args) {
    // The line is normalised once, so "20" and "20.x" both match views whose line is "20.x".
    const std::optional<std::string> line =
        args.line ? std::optional(wanted_line(*args.line)) : std::nullopt;
    const bool unlimited = line || args.all;
    std::vector<RemoteVersionView> selected;
    for (const RemoteVersionView& view : views) {
        // The limit is checked before the filters, so it counts kept views, not scanned ones. A
        // limit of 0 returns nothing unless a line or `all` is given.
        if (!unlimited && selected.size() >= args.limit) break;
        if (args.lts && !view.lts) continue;
        if (line && view.line != *line) continue;
        selected.push_back(view);
    }
    return selected;
}

std::string render_remote(RuntimeKind kind, std::span<const RemoteVersionView> all_views,
                          std::span<const RemoteVersionView> shown, const LsRemote& args) {
    if (shown.empty()) {
        // Names the normalised line, so "99" is reported as "99.x".
        if (args.line)
            return dim(fmt::format("no {} releases in the {} line", runtime_kind_name(kind),
                                   display_text(wanted_line(*args.line)))) +
                   "\n";
        return dim("no releases matched") + "\n";
    }
    std::vector<std::vector<std::string>> rows;
    for (const RemoteVersionView& view : shown) rows.push_back(remote_row(view));
    std::string out = render_table({"", "version", "released", "lts", "support", ""}, rows);
    out += dim("\u2713 = installed") + "\n";
    // The note appears only when the limit applied (no line, no `all`) and fewer views are shown
    // than exist.
    if (!args.line && !args.all && all_views.size() > shown.size())
        out += truncation_note(kind, all_views, shown);
    return out;
}

CommandResult run_ls_remote(const LsRemote& args) {
    auto kind = parse_runtime_kind(args.runtime);
    if (!kind) return CliError(kind.error());
    auto context = open_core_context();
    if (!context) return CliError(context.error());
    auto views = remote_version_views(*context, *kind);
    if (!views) return CliError(views.error());

    // JSON output holds only the selected views. The text needs the full list as well, to count
    // releases and list lines for the note.
    const std::vector<RemoteVersionView> shown = select_remote_views(*views, args);
    auto text = args.json
                    ? json_document_text(shown, "remote versions")
                    : Expected<std::string, CliError>(render_remote(*kind, *views, shown, args));
    if (!text) return std::move(text).error();
    print_out(*text);
    return ExitStatus{0};
}

}  // namespace zavlin
