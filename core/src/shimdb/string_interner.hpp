#pragma once
// The string table of shim.db under construction: every distinct text stored once, at its
// first use, and found again by its whole text.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "shimdb/layout.hpp"

namespace zavlin {

struct StringInterner {
    std::string bytes;                                      // the string table so far
    std::map<std::string, ShimDbText, std::less<>> stored;  // whole text -> its reference
};

// The reference of `text`, appending it (cut to 65,535 bytes) on first use.
ShimDbText intern_string(StringInterner& interner, std::string_view text);

}  // namespace zavlin
