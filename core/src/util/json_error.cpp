/*
 * Formats a JSON error's text, adding its line and column when known.
 */
#include "util/json_error.hpp"

#include <fmt/format.h>

namespace zavlin {

std::string JsonError::message() const {
    if (line == 0) return text;
    return fmt::format("{} at line {} column {}", text, line, column);
}

}  // namespace zavlin
