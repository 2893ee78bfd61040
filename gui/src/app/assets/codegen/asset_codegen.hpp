#pragma once
// The build step that turns a folder of files into a compiled-in asset table: compression, the
// perfect-hash layout of the keys, the policy hash of the page script, and the C++ source.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zavlin::gui {

// The content type served for a key, from its extension; "application/octet-stream" when the
// extension is not known.
std::string_view content_type_for(std::string_view key);

struct SlotLayout {
    std::uint64_t seed = 0;
    std::vector<std::uint16_t> slots;  // power-of-two length; index of the asset or k_empty_slot
};

// A seed and slot array under which every key has a slot of its own (keys must be distinct);
// nothing when there are more keys than the table's 16-bit indexes can hold.
std::optional<SlotLayout> find_slot_layout(std::span<const std::string> keys);

// The policy source that allows a script with exactly these bytes: "'sha256-{base64}'".
std::string script_hash_source(std::span<const unsigned char> bytes);

// `bytes` compressed with brotli at its highest quality; nothing when the encoder fails.
std::optional<std::vector<unsigned char>> brotli_compress(std::span<const unsigned char> bytes);

struct CodegenAsset {
    std::string key;
    std::size_t size = 0;  // bytes of the file
    std::vector<unsigned char> compressed;
};

// The C++ source that defines `const EmbeddedAssetTable& {function}()` in namespace zavlin::gui,
// declared by `header`. `script_hashes` are the policy sources every HTML page receives.
std::string render_table_source(std::span<const CodegenAsset> assets, const SlotLayout& layout,
                                std::span<const std::string> script_hashes, std::string_view header,
                                std::string_view function);

}  // namespace zavlin::gui
