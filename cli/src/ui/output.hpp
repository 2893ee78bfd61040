#pragma once
// Writing finished text to the standard streams.

#include <string_view>

namespace zavlin {

// Writes `text` to standard output and flushes it.
void print_out(std::string_view text);
// Writes `text` to standard error and flushes it.
void print_err(std::string_view text);

}  // namespace zavlin
