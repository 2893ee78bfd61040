/*
 * Implements `zv projects`. run_projects opens the core context and builds a ProjectView per
 * registered project for today's UTC date, then prints either the JSON document or the text table.
 * Each view becomes one row through project_row, which looks only at the first runtime named
 * "node". render_projects adds a summary that counts the active views. A failure in the context,
 * in building the views or in encoding the JSON is returned as a CliError before anything is
 * printed.
 */
#include "cmd/projects/projects.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "ui/output.hpp"
#include "ui/paint.hpp"
#include "ui/quoting.hpp"
#include "ui/table.hpp"
#include "view/project_view_json.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {
namespace {

// Returns the first runtime entry whose name is "node", or null when the project declares none.
const ProjectRuntimeView* node_runtime(const ProjectView& view) {
    const auto found =
        std::find_if(view.runtimes.begin(), view.runtimes.end(),
                     [](const ProjectRuntimeView& r) { return r.runtime == "node"; });
    return found == view.runtimes.end() ? nullptr : &*found;
}

std::vector<std::string> project_row(const ProjectView& view) {
    const ProjectRuntimeView* node = node_runtime(view);
    // The dimmed em dash stays when there is no node entry, and the source cell then stays empty.
    std::string node_cell = dim("\u2014");
    std::string source_cell;
    if (node) {
        // An unresolved node shows its declared text followed by a red ✗. With nothing declared
        // this is just " ✗".
        node_cell = node->resolved
                        ? *node->resolved
                        : red(fmt::format("{} \u2717", display_text(node->declared.value_or(""))));
        if (node->source_kind) source_cell = dim(*node->source_kind);
    }
    // Days appear as "Nd" and are green only when the view is active. With no day count the cell
    // reads "no git".
    std::string commit_cell = dim("no git");
    if (view.days_since_commit) {
        const std::string days = fmt::format("{}d", *view.days_since_commit);
        commit_cell = view.active ? green(days) : days;
    }
    return {display_text(view.name), node_cell, source_cell, commit_cell,
            dim(display_text(view.path))};
}

}  // namespace

std::string render_projects(std::span<const ProjectView> views) {
    if (views.empty()) return "Nothing registered yet. Run `zv scan ~/dev`.\n";
    std::vector<std::vector<std::string>> rows;
    for (const ProjectView& view : views) rows.push_back(project_row(view));
    const auto active = std::count_if(views.begin(), views.end(),
                                      [](const ProjectView& view) { return view.active; });
    return render_table({"project", "node", "source", "last commit", "path"}, rows) +
           fmt::format("\n{} registered \u00b7 {} active in the last 90 days\n", views.size(),
                       active);
}

CommandResult run_projects(const Projects& args) {
    auto context = open_core_context();
    if (!context) return CliError(context.error());
    auto views = build_project_views(*context, today_utc());
    if (!views) return CliError(views.error());
    // Both branches are made Expected, so a failed JSON encoding leaves through the same error
    // return.
    auto text = args.json ? json_document_text(*views, "projects")
                          : Expected<std::string, CliError>(render_projects(*views));
    if (!text) return std::move(text).error();
    print_out(*text);
    return ExitStatus{0};
}

}  // namespace zavlin
