#pragma once
// Left-aligned column tables for terminal output.

#include <string>
#include <vector>

namespace zavlin {

// The header line (painted dim) and one line per row, each ending in "\n". Columns are as wide
// as their widest header or cell (cells may be coloured); cells beyond the headers widen nothing.
// The last cell of a row is never padded, and no line ends with white space.
std::string render_table(const std::vector<std::string>& headers,
                         const std::vector<std::vector<std::string>>& rows);

// Every line of `text` with two spaces in front, each ending in "\n".
std::string indented(const std::string& text);

}  // namespace zavlin
