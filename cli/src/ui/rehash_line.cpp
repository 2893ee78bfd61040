/*
 * Formats the count of rebuilt entries as a line indented by two spaces, with its text dimmed.
 */
#include "ui/rehash_line.hpp"

#include <fmt/format.h>

#include "ui/paint.hpp"

namespace zavlin {

std::string shim_db_rebuilt_line(std::uint64_t entries) {
    return fmt::format("  {}\n", dim(fmt::format("shim.db rebuilt: {} entries", entries)));
}

}  // namespace zavlin
