#pragma once
// The table of files compiled into the program, as the build's generator writes it.
//
// Each asset is stored compressed with brotli under its key, the file's path inside its folder
// with a leading "/" ("/index.html"). Keys are found through a perfect hash: `slots` has a
// power-of-two length, and slot `asset_key_hash(key, seed) & (slots.size() - 1)` holds the index
// of the only asset that can have that key, or `k_empty_slot`.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zavlin::gui {

struct EmbeddedAsset {
    std::string_view key;
    std::string_view content_type;
    std::span<const unsigned char> compressed;
    std::size_t size = 0;  // bytes once decompressed
};

inline constexpr std::uint16_t k_empty_slot = 0xffff;

struct EmbeddedAssetTable {
    std::uint64_t seed = 0;
    std::span<const std::uint16_t> slots;
    std::span<const EmbeddedAsset> assets;
    // Script sources every HTML page's policy allows besides 'self' ("'sha256-…'").
    std::span<const std::string_view> script_hashes;
};

}  // namespace zavlin::gui
