#pragma once
// Unicode white space: trimming and splitting of UTF-8 text.

#include <string>
#include <string_view>
#include <vector>

namespace zavlin {

// True for the code points Unicode calls White_Space.
bool is_unicode_space(char32_t c);

std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// The non-empty pieces between runs of white space.
std::vector<std::string_view> split_whitespace(std::string_view text);

// A copy with the ASCII letters lower-cased (other bytes unchanged).
std::string ascii_lower(std::string_view text);

}  // namespace zavlin
