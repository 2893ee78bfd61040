#pragma once
// Finding and starting registry records for a project folder.

#include <filesystem>
#include <span>

#include "model/registry.hpp"

namespace zavlin {

// The first record whose path is the same path as `folder` (component by component); null when
// none is.
const ProjectRecord* find_project_by_path(std::span<const ProjectRecord> projects,
                                          const std::filesystem::path& folder);

// A record holding only `folder` and its name: the last component as text, or the whole path as
// text when there is none (invalid UTF-8 shown as U+FFFD). Not pinned, nothing else set.
ProjectRecord new_project_record(const std::filesystem::path& folder);

}  // namespace zavlin
