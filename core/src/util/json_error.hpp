#pragma once
// The failure of reading a JSON document: what went wrong and where.

#include <cstddef>
#include <string>

namespace zavlin {

// A JSON reader's or writer's failure, with the 1-based line and column (in bytes) where it was
// found; line 0 when there is no position (a writer's failure).
struct JsonError {
    std::string text;
    std::size_t line = 0;
    std::size_t column = 0;

    // "{text} at line {line} column {column}", or the text alone without a position.
    std::string message() const;
};

}  // namespace zavlin
