#include "app/assets/asset_lookup.hpp"

#include <brotli/decode.h>

#include "app/assets/asset_key_hash.hpp"

namespace zavlin::gui {

const EmbeddedAsset* find_asset(const EmbeddedAssetTable& table, std::string_view key) {
    if (table.slots.empty()) return nullptr;
    const std::uint64_t slot = asset_key_hash(key, table.seed) & (table.slots.size() - 1);
    const std::uint16_t index = table.slots[slot];
    if (index == k_empty_slot || index >= table.assets.size()) return nullptr;
    const EmbeddedAsset& asset = table.assets[index];
    return asset.key == key ? &asset : nullptr;
}

std::optional<std::vector<unsigned char>> decompress_asset(const EmbeddedAsset& asset) {
    // The size is known from the build, so one call fills the buffer exactly; a result of any
    // other length means the stored bytes do not match the table.
    std::vector<unsigned char> bytes(asset.size);
    std::size_t decoded = bytes.size();
    const BrotliDecoderResult result = BrotliDecoderDecompress(
        asset.compressed.size(), asset.compressed.data(), &decoded, bytes.data());
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) return std::nullopt;
    return bytes;
}

}  // namespace zavlin::gui
