#pragma once
// Human-readable byte counts.

#include <cstdint>
#include <string>

namespace zavlin {

// "{n} B" below 1024, else the value in KB, MB, GB or TB (1024 steps, TB at most) with one
// decimal rounded half to even on the exact binary value: 1536 -> "1.5 KB", 1280 -> "1.2 KB".
std::string format_bytes(std::uint64_t bytes);

}  // namespace zavlin
