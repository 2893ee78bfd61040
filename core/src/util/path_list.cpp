/*
 * Splits a colon-separated list into views of the given text.
 */
#include "util/path_list.hpp"

namespace zavlin {

std::vector<std::string_view> split_path_list(std::string_view list) {
    std::vector<std::string_view> entries;
    for (;;) {
        const std::size_t colon = list.find(':');
        // substr with npos takes the rest, giving the last entry.
        entries.push_back(list.substr(0, colon));
        if (colon == std::string_view::npos) return entries;
        list.remove_prefix(colon + 1);
    }
}

}  // namespace zavlin
