#pragma once
// The line the runtime commands end with once shim.db has been rebuilt.

#include <cstdint>
#include <string>

namespace zavlin {

// "  shim.db rebuilt: {entries} entries\n", the words dimmed.
std::string shim_db_rebuilt_line(std::uint64_t entries);

}  // namespace zavlin
