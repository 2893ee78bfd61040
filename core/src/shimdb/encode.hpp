#pragma once
// Turning the rebuilt cache entries into the bytes of shim.db (layout in shimdb/layout.hpp).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zavlin {

// Paths below are kept as their bytes: a rehash makes thousands of these.

// A command name and the executable it runs.
struct ShimTool {
    std::string command;
    std::string executable;
};

// A watched file as it was when the cache was built; time and size both 0 when it was missing,
// size k_shim_db_unread_size when it was there but could not be read.
struct ShimStamp {
    std::string path;
    std::uint64_t mtime_ns = 0;
    std::uint64_t size = 0;
};

// What one directory resolves to: tools in the order they were found, stamps sorted by path
// components without duplicates (the caller's duty).
struct ShimEntry {
    std::vector<ShimTool> tools;
    std::vector<ShimStamp> stamps;
};

// Directory text -> its entry; the empty text is the global defaults. std::string keys compare
// as unsigned bytes, which is the order of the entry table.
using ShimEntryMap = std::map<std::string, ShimEntry>;

// The homes a cache is built for, each as written and as its real path (the written text again
// when it cannot be resolved): the zavlin home it belongs to, and the user's home folder where
// resolution stopped.
struct ShimDbHomes {
    std::string zavlin_home, zavlin_home_real;
    std::string user_home, user_home_real;
};

// The header's generation for a time in Unix seconds: 0 at or before 1970, else the low 32 bits.
std::uint32_t shim_db_generation(std::int64_t unix_seconds);

// The complete file: header, entry, tool and stamp tables, string table (CLI path first, the
// homes, then each text at its first use). Paths become text with invalid UTF-8 replaced. Never
// fails.
std::string encode_shim_db(const ShimEntryMap& entries, std::uint32_t generation,
                           std::string_view cli_path, const ShimDbHomes& homes);

// Whether two encoded files hold the same entries, stamps, CLI path and homes: equal bytes, the
// generations aside.
bool same_shim_db_apart_from_generation(std::string_view a, std::string_view b);

}  // namespace zavlin
