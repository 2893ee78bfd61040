#pragma once
// Whether a cached answer still holds: watched files unchanged, no version file added between
// the working directory and the entry's folder.

#include <sys/stat.h>

#include <cstdint>
#include <string_view>

namespace zavlin::shim {

// Nanoseconds since 1970, saturating at the largest u64; 0 before 1970 or for an invalid time.
std::uint64_t mtime_nanos(const struct timespec& time);

// The file at `path` (links followed) still has the recorded time and size; a file that cannot
// be examined matches only a record of 0 and 0.
bool stamp_unchanged(std::string_view path, std::uint64_t mtime_ns, std::uint64_t size);

// Whether the folder where the search stops is itself searched.
enum class StopFolder { excluded, included };

// A version file exists in `start` or a folder above it, stopping at `stop` (compared component
// by component; `stop` itself searched only when included) or after the root.
bool config_file_between(std::string_view start, std::string_view stop, StopFolder stop_folder);

}  // namespace zavlin::shim
