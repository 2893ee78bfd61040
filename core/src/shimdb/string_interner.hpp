#pragma once
// The string table of shim.db under construction: every distinct text stored once, at its
// first use, and found again by its whole text.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shimdb/layout.hpp"
#include "util/text_hash.hpp"

namespace zavlin {

struct StringInterner {
    // The table so far, after the first `base` bytes, which belong to whatever the table follows
    // (the encoder keeps the file's header and record tables there, to write the file from one
    // buffer). References count from `base`.
    std::string bytes;
    std::size_t base = 0;

    // The texts stored whole, found again through an open-addressing index of their places in
    // `bytes`: no copy of a text is kept besides the table's own.
    struct Slot {
        std::uint32_t offset = 0;
        std::uint32_t hash = 0;
        std::uint32_t length_plus_one = 0;  // 0 for a free slot
    };
    std::vector<Slot> slots;  // a power of two in size, at most half used
    std::size_t used = 0;
    // The few texts stored cut short, by their whole text.
    std::unordered_map<std::string, ShimDbText, TextHash, std::equal_to<>> cut;
};

// The reference of `text`, appending it (cut to 65,535 bytes) on first use.
ShimDbText intern_string(StringInterner& interner, std::string_view text);

}  // namespace zavlin
