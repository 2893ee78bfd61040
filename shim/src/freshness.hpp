#pragma once
// Whether a cached answer still holds: watched files unchanged, no version file added between
// the working directory and the entry's folder.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace zavlin::shim {

// Nanoseconds since 1970, saturating at the largest u64; 0 before 1970 or for an invalid time.
std::uint64_t mtime_nanos(const struct timespec& time);

// The file at `path` (links followed) still has the recorded time and size; a file that cannot
// be examined matches only a record of 0 and 0, and a record of a file the rebuild could not read
// (k_shim_db_unread_size) matches nothing.
bool stamp_unchanged(std::string_view path, std::uint64_t mtime_ns, std::uint64_t size);

// Whether the folder where the search stops is itself searched.
enum class StopFolder { excluded, included };

// The folder where version files stop mattering, by the one or two texts it is known by: the
// user's home as $HOME writes it and its real path, or an entry's folder. Each is written as
// lexical_text writes it, as the system writes a working folder, so that the folders of a walk up
// from one are compared by their text.
struct SearchStop {
    std::string named;
    std::string real;
    StopFolder folder = StopFolder::excluded;

    bool is(std::string_view dir) const { return dir == named || dir == real; }
};

// A version file exists in `start` (a working folder as the system gives it) or a folder above
// it, stopping at `stop` (itself searched only when included) or after the root.
bool config_file_between(std::string_view start, const SearchStop& stop);

}  // namespace zavlin::shim
