#pragma once
// The string table of shim.db under construction: every distinct text stored once, at its
// first use, and found again by its whole text.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "shimdb/layout.hpp"
#include "util/text_hash.hpp"

namespace zavlin {

struct StringInterner {
    std::string bytes;  // the string table so far
    std::unordered_map<std::string, ShimDbText, TextHash, std::equal_to<>>
        stored;  // whole text -> its reference
};

// The reference of `text`, appending it (cut to 65,535 bytes) on first use.
ShimDbText intern_string(StringInterner& interner, std::string_view text);

}  // namespace zavlin
