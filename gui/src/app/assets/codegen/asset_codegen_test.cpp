/*
 * Checks the build-time helpers against the runtime lookup. Slot layouts are probed with
 * asset_key_hash, the way the lookup does. Content types are checked against a table of keys, and
 * policy hashes against fixed expected strings. Brotli output is decompressed again with
 * decompress_asset. Each test builds its own inputs, so no state is shared between them.
 */
#include "app/assets/codegen/asset_codegen.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/assets/asset_key_hash.hpp"
#include "app/assets/asset_lookup.hpp"
#include "app/assets/embedded_assets.hpp"

namespace zavlin::gui {
namespace {

TEST(FindSlotLayout, GivesEveryKeyASlotOfItsOwn) {
    // Counts run from one key to 300, so tiny tables and larger ones are both laid out; the keys
    // differ only in their number.
    for (const std::size_t count : {1u, 2u, 3u, 17u, 300u}) {
        std::vector<std::string> keys;
        for (std::size_t i = 0; i < count; ++i)
            keys.push_back("/views/" + std::to_string(i) + ".js");
        const auto layout = find_slot_layout(keys);
        ASSERT_TRUE(layout) << count;
        const std::size_t size = layout->slots.size();
        // x & (x - 1) clears the lowest set bit, so it is zero only for a power of two; with 8
        // slots, 8 & 7 = 0.
        EXPECT_EQ(size & (size - 1), 0u) << "a power of two";
        std::set<std::uint64_t> used;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // Masking with size - 1 picks the slot as the lookup does. The set catches two keys
            // landing on one slot, and that slot must hold the key's own index.
            const std::uint64_t slot = asset_key_hash(keys[i], layout->seed) & (size - 1);
            EXPECT_TRUE(used.insert(slot).second) << keys[i];
            EXPECT_EQ(layout->slots[slot], i);
        }
    }
}

TEST(ContentTypeFor, FollowsTheExtension) {
    struct Case {
        std::string_view key;
        std::string_view type;
    };
    const Case cases[] = {
        {"/index.html", "text/html"},
        {"/app.js", "text/javascript"},
        {"/styles.css", "text/css"},
        {"/logo.svg", "image/svg+xml"},
        {"/icon.PNG", "image/png"},
        {"/data.json", "application/json"},
        {"/font.woff2", "font/woff2"},
        {"/README", "application/octet-stream"},
        {"/x.html.bak", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(content_type_for(c.key), c.type) << c.key;
}

TEST(ScriptHashSource, IsTheBase64Sha256InPolicySyntax) {
    EXPECT_EQ(script_hash_source({}), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
    const std::string abc = "abc";
    EXPECT_EQ(script_hash_source({reinterpret_cast<const unsigned char*>(abc.data()), abc.size()}),
              "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

TEST(BrotliCompress, RoundTripsThroughTheLookup) {
    for (const std::string text :
         {std::string(), std::string("x"), std::string(100000, 'a') + "end"}) {
        const std::vector<unsigned char> bytes(text.begin(), text.end());
        const auto compressed = brotli_compress(bytes);
        ASSERT_TRUE(compressed);
        const EmbeddedAsset asset{"/x", "text/plain", *compressed, bytes.size()};
        EXPECT_EQ(decompress_asset(asset), bytes);
    }
}

}  // namespace
}  // namespace zavlin::gui
