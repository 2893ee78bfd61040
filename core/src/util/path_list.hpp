#pragma once
// The entries of a PATH-style list of folders.

#include <string_view>
#include <vector>

namespace zavlin {

// `list` split at every ":", empty entries kept ("a::b" gives a, "", b; "" gives one empty entry).
std::vector<std::string_view> split_path_list(std::string_view list);

}  // namespace zavlin
