/*
 * Checks find_asset and decompress_asset on the fixture table: every stored key is found and
 * unpacks to its recorded size, near-miss keys miss, and bytes that disagree with the table give
 * nothing.
 */
#include "app/assets/asset_lookup.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "testing/fixture_assets.hpp"

namespace zavlin::gui {
namespace {

TEST(FindAsset, FindsEveryKeyAndOnlyExactKeys) {
    const EmbeddedAssetTable& table = fixture_ui_assets();
    ASSERT_EQ(table.assets.size(), 7u);
    for (const auto& asset : table.assets) {
        const EmbeddedAsset* found = find_asset(table, asset.key);
        ASSERT_NE(found, nullptr) << asset.key;
        EXPECT_EQ(found->key, asset.key);
        const auto bytes = decompress_asset(*found);
        ASSERT_TRUE(bytes) << asset.key;
        EXPECT_EQ(bytes->size(), asset.size);
    }
    // Each of these differs from a stored key by case, a trailing character or a missing leading
    // "/", and find_asset compares the whole key once the slot is found.
    for (const std::string_view missing : {"", "/", "index.html", "/index.htm", "/INDEX.HTML",
                                           "/index.html ", "/app.js/", "/guide/"})
        EXPECT_EQ(find_asset(table, missing), nullptr) << missing;
}

// Each copy breaks one tie between table and bytes: a size one too big, a stream cut in half, and
// bytes that do not decode.
TEST(DecompressAsset, RefusesBytesThatDoNotMatchTheTable) {
    const EmbeddedAsset& page = *find_asset(fixture_ui_assets(), "/index.html");
    EmbeddedAsset longer = page;
    longer.size += 1;
    EXPECT_FALSE(decompress_asset(longer));
    EmbeddedAsset cut = page;
    cut.compressed = page.compressed.first(page.compressed.size() / 2);
    EXPECT_FALSE(decompress_asset(cut));
    const std::array<unsigned char, 4> garbage{0xff, 0xff, 0xff, 0xff};
    EmbeddedAsset damaged = page;
    damaged.compressed = garbage;
    EXPECT_FALSE(decompress_asset(damaged));
}

}  // namespace
}  // namespace zavlin::gui
