#pragma once
// How a scan's findings replace the registered projects.

#include <span>
#include <vector>

#include "model/registry.hpp"
#include "util/path_set.hpp"

namespace zavlin {

// Replaces the projects of `stored` (the registry as it stands when the scan writes, under its
// lock) with `found` (this scan's records, sorted by path, each path once), judging what changed
// meanwhile against `before` (the projects as the walk began):
// - a found project takes its record from the scan and keeps the stored `pinned` mark;
// - a found project below an ignored folder is left out;
// - a stored project the scan did not find is dropped, unless another command added or changed
//   it while the scan walked (that one stays as the command left it), or it lies at or below a
//   folder of `unread`, which the scan could not read (that one stays as it was).
// The result is sorted by path. Time and memory grow as n log n in the number of projects.
void merge_scan_results(ProjectRegistry& stored, std::span<const ProjectRecord> before,
                        std::span<const ProjectRecord> found, const PathSet& unread);

}  // namespace zavlin
