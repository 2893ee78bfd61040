/*
 * Holds the 28 commands in a fixed constexpr array and answers lookups with a linear scan in array
 * order, where the first exact match wins. command_table hands out the whole array as a span for
 * callers that walk every entry, and find_command is what the dispatcher calls for each request.
 * Each entry pairs a name with where it runs and a body declared in the bodies headers.
 */
#include "commands/command_table.hpp"

#include <algorithm>
#include <array>

#include "commands/bodies/builtin_commands.hpp"
#include "commands/bodies/default_pin_commands.hpp"
#include "commands/bodies/install_commands.hpp"
#include "commands/bodies/project_commands.hpp"
#include "commands/bodies/report_commands.hpp"
#include "commands/bodies/setup_commands.hpp"
#include "commands/bodies/update_commands.hpp"

namespace zavlin::gui {
namespace {

// Short aliases keep the table rows aligned.
constexpr CommandRuns k_worker = CommandRuns::on_worker;
constexpr CommandRuns k_caller = CommandRuns::on_caller;

// The order in which names are compared.
constexpr std::array<CommandEntry, 28> k_commands = {{
    {"dashboard", k_worker, dashboard_body},
    {"projects", k_worker, projects_body},
    {"runtimes", k_worker, runtimes_body},
    {"remote_versions", k_worker, remote_versions_body},
    {"project_git", k_worker, project_git_body},
    {"audit", k_worker, audit_body},
    {"install", k_worker, install_body},
    {"uninstall", k_worker, uninstall_body},
    {"set_default", k_worker, set_default_body},
    {"pin", k_worker, pin_body},
    {"unpin", k_worker, unpin_body},
    {"scan", k_worker, scan_body},
    {"unused_runtimes", k_worker, unused_runtimes_body},
    {"rehash", k_worker, rehash_body},
    {"ignore_project", k_worker, ignore_project_body},
    {"unignore_project", k_worker, unignore_project_body},
    {"ignored_projects", k_worker, ignored_projects_body},
    {"third_party_notices", k_caller, third_party_notices_body},
    {"command_reference", k_caller, command_reference_body},
    {"log_error", k_caller, log_error_body},
    {"check_update", k_worker, check_update_body},
    {"install_update", k_worker, install_update_body},
    {"setup_status", k_worker, setup_status_body},
    {"setup_preview", k_worker, setup_preview_body},
    {"doctor", k_worker, doctor_body},
    {"setup_now", k_worker, setup_now_body},
    {"reveal", k_caller, reveal_body},
    {"refresh_tray", k_caller, refresh_tray_body},
}};

}  // namespace

// The span views static storage, so it stays valid for the whole program.
std::span<const CommandEntry> command_table() {
    return k_commands;
}

// string_view equality compares bytes, so "Rehash" or "rehash " finds nothing. Each name appears
// once in the table, so the scan order only decides how soon a match is found.
const CommandEntry* find_command(std::string_view name) {
    const auto found = std::find_if(k_commands.begin(), k_commands.end(),
                                    [&](const CommandEntry& entry) { return entry.name == name; });
    // The pointer points into the static array and never dangles.
    return found == k_commands.end() ? nullptr : &*found;
}

}  // namespace zavlin::gui
