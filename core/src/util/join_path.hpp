#pragma once
// A folder and a file name joined into path text, for hot loops that need no path object.

#include <filesystem>
#include <string>
#include <string_view>

namespace zavlin {

// The text of `folder / name`, joined as std::filesystem joins them.
std::string join_path_text(const std::filesystem::path& folder, std::string_view name);

}  // namespace zavlin
