#pragma once
// The "~" that stands for the user's home folder at the start of a path the user typed.

#include <filesystem>
#include <string>

namespace zavlin {

// `text` with a leading "~" (alone or before "/") replaced by `user_home`; any other text, "~ada"
// included, unchanged.
std::filesystem::path expand_user_home(const std::string& text,
                                       const std::filesystem::path& user_home);

}  // namespace zavlin
