#pragma once
// The user's home folder: the "~" that stands for it at the start of a path the user typed, and
// the folder where the upward search of version files stops.

#include <filesystem>
#include <string>

#include "util/ancestors.hpp"

namespace zavlin {

// `text` with a leading "~" (alone or before "/") replaced by `user_home`; any other text, "~ada"
// included, unchanged.
std::filesystem::path expand_user_home(const std::string& text,
                                       const std::filesystem::path& user_home);

// The user's home folder as a walk's stop: `user_home` as written and its real path, so that a
// walk up from a working folder stops there also when the home is reached through a link. The
// real path is `user_home` again when it cannot be resolved (a home that does not exist).
WalkStop user_home_stop(const std::filesystem::path& user_home);

}  // namespace zavlin
