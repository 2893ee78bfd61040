#pragma once
// The path rules for archive entries: leading components stripped, names checked to stay inside
// the destination, link targets checked before a link is made.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/core_error.hpp"

namespace zavlin {

// The normal components of a relative path inside the destination, outermost first.
using PathComponents = std::vector<std::string>;

// The entry path relative to the destination after dropping its first `n` normal components;
// nothing for an absolute path, a ".." component, or n or fewer normal components. "." and
// empty components are ignored.
std::optional<std::filesystem::path> strip_components(std::string_view entry_path, std::size_t n);
// The same result as components.
std::optional<PathComponents> strip_entry_components(std::string_view entry_path, std::size_t n);

// True when a zip entry name is not absolute and never climbs above its own top with "..".
bool is_enclosed_name(std::string_view name);

// True when a symbolic link at `link` (components inside the destination) with the recorded
// target stays inside the destination however the links inside it resolve: the target is
// relative, its ".." components come first and climb no higher than the destination.
bool is_contained_link_target(const PathComponents& link, std::string_view target);
// The same test for a link standing `depth` folders below the destination.
bool is_contained_link_target(std::size_t depth, std::string_view target);

// `components` joined below `destination`.
std::filesystem::path join_components(const std::filesystem::path& destination,
                                      const PathComponents& components, std::size_t count);

// CoreError::Archive "entry {} has an unsafe path" for the archive at `archive`.
CoreError unsafe_entry_error(const std::filesystem::path& archive, std::string_view entry);

// CoreError::Archive with the reader's (or our own) text for the archive at `archive`.
CoreError archive_error(const std::filesystem::path& archive, std::string message);

}  // namespace zavlin
