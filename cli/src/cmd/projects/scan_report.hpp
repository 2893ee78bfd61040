#pragma once
// What `zv scan` prints about the projects it found: the sorted table with its summary, and CSV.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/registry.hpp"
#include "util/time.hpp"

namespace zavlin {

// The entries that declare a version but resolved to none.
std::size_t count_missing_runtimes(std::span<const ProjectRuntime> runtimes);

// One CSV line without its end: path, name, runtime, declared, resolved, source, last_commit,
// active, node_modules_bytes; the runtime columns empty without `runtime`.
std::string csv_row(const ProjectRecord& project, const ProjectRuntime* runtime, bool active);

// The header line, then one line per runtime entry (one line for a project without any).
std::string render_scan_csv(std::span<const ProjectRecord> projects, CalendarDate today);

// Projects with a missing runtime first, then the ones active in the last 90 days, then by path.
std::vector<const ProjectRecord*> sort_for_table(std::span<const ProjectRecord> projects,
                                                 CalendarDate today);

// "no git" (dim), "{}d ago" (green up to 90 days), "{}y ago" (dim from 366 days).
std::string activity_cell(std::optional<std::int64_t> days_since_commit);

// The cells of one table row: project, node, source, activity, other runtimes, node_modules.
std::vector<std::string> scan_table_row(const ProjectRecord& project, CalendarDate today);

// The table form: the sorted table with its summary, verdict and hint lines, or the "No projects
// found" line when there is none.
std::string render_scan_table(std::span<const ProjectRecord> projects,
                              std::span<const std::filesystem::path> roots, CalendarDate today,
                              std::uint64_t visited, std::chrono::nanoseconds elapsed);

}  // namespace zavlin
