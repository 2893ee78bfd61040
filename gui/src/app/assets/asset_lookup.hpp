#pragma once
// Finding and unpacking one embedded asset.

#include <optional>
#include <string_view>
#include <vector>

#include "app/assets/embedded_assets.hpp"

namespace zavlin::gui {

// The asset stored under exactly `key`; null when there is none. One hash and one comparison.
const EmbeddedAsset* find_asset(const EmbeddedAssetTable& table, std::string_view key);

// The asset's bytes, decompressed into a new buffer; nothing when the stored bytes are damaged.
std::optional<std::vector<unsigned char>> decompress_asset(const EmbeddedAsset& asset);

}  // namespace zavlin::gui
