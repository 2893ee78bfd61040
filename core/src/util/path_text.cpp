/*
 * Converts a path's native bytes to text with invalid UTF-8 replaced.
 */
#include "util/path_text.hpp"

#include "util/utf8.hpp"

namespace zavlin {

std::string path_to_text(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

}  // namespace zavlin
