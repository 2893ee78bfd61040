#pragma once
// The last word on the links of an unpacked version: wherever a link ended up (a hard link can
// give a symbolic link a second place, where its target means something else), it must not
// lead out of the version.

#include <filesystem>
#include <optional>

#include "error/core_error.hpp"

namespace zavlin {

// The path below `root` of the first symbolic link whose target, read from where the link
// stands, could lead out of `root` (the rule of is_contained_link_target); nothing when every
// link stays inside. Trees of any depth are read; CoreError::Io names what could not be read.
Result<std::optional<std::filesystem::path>> find_escaping_link(const std::filesystem::path& root);

}  // namespace zavlin
