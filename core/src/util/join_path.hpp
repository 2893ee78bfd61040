#pragma once
// A folder and a file name joined into path text, for hot loops that need no path object.

#include <string>
#include <string_view>

namespace zavlin {

// The text of `folder / name`, joined as std::filesystem joins them; the folder's text is taken as
// it is, never parsed into a path object (pass a path's native()).
std::string join_path_text(std::string_view folder, std::string_view name);

}  // namespace zavlin
