#pragma once
// Writing a whole buffer to a file descriptor.

#include <span>

namespace zavlin {

// Writes every byte of `bytes` to `fd`, going on after interrupted and partial writes. Answers 0,
// or the errno of the write that failed.
int write_all(int fd, std::span<const char> bytes);

}  // namespace zavlin
