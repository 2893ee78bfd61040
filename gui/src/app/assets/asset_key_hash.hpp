#pragma once
// The hash of the embedded asset map. The build searches for a seed under which every key lands
// in a slot of its own; the program hashes a requested key with the same seed and reads one slot.

#include <cstdint>
#include <string_view>

namespace zavlin::gui {

// FNV-1a over the key, started from the seed and finished with a 64-bit mixer so that nearby
// seeds give unrelated slot assignments.
constexpr std::uint64_t asset_key_hash(std::string_view key, std::uint64_t seed) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ seed;
    for (const char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

}  // namespace zavlin::gui
