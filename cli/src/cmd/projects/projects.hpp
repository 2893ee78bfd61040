#pragma once
// `zv projects`: the registered projects with their node version, its source and the last
// commit, or as ProjectView records with `--json`.

#include <span>
#include <string>

#include "ui/cli_error.hpp"
#include "view/project_view.hpp"

namespace zavlin {

// The arguments of `projects`.
struct Projects {
    bool json = false;
    bool operator==(const Projects&) const = default;
};

// The table of projects in registry order with the "registered · active" summary, or the
// "Nothing registered yet" line.
std::string render_projects(std::span<const ProjectView> views);

// Runs the audit (refreshing stale security data) and lists the projects; exit 0.
CommandResult run_projects(const Projects& args);

}  // namespace zavlin
