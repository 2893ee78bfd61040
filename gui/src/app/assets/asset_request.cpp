/*
 * Maps a request path to an embedded asset: the path is trimmed and percent-decoded, a fixed list
 * of candidate keys is tried through find_asset and decompress_asset, and an HTML answer gets the
 * page policy built with the table's script hashes.
 */
#include "app/assets/asset_request.hpp"

#include <fmt/format.h>

#include <array>

#include "app/assets/asset_lookup.hpp"
#include "app/assets/content_policy.hpp"

namespace zavlin::gui {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be present: "100%" at i = 3 fails 5 < 4 and keeps its "%", while
        // "a%20b" at i = 1 reads '2' and '0' and appends the byte 32.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                // Skips the two digits just used, so "%%41" keeps its first "%" and decodes "%41"
                // to 'A'.
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

Expected<AssetResponse, std::string> serve_asset(const EmbeddedAssetTable& table,
                                                 std::string_view policy,
                                                 std::string_view request_path) {
    std::string_view raw = request_path;
    if (raw.ends_with('/')) raw.remove_suffix(1);
    std::string path = percent_decode(raw);
    // "//" loses one slash to become "/", is not empty, and loses its leading "/" to become "", so
    // only the last candidate, "/index.html", answers it.
    if (path.empty())
        path = "index.html";
    else if (path.front() == '/')
        path.erase(0, 1);

    const std::array<std::string, 4> candidates{"/" + path, "/" + path + ".html",
                                                "/" + path + "/index.html", "/index.html"};
    for (const auto& key : candidates) {
        const EmbeddedAsset* asset = find_asset(table, key);
        if (asset == nullptr) continue;
        auto body = decompress_asset(*asset);
        // A missing or damaged candidate only moves the search on, so the page is served last.
        if (!body) continue;
        AssetResponse response{key, asset->content_type, std::move(*body), std::nullopt};
        // The policy follows the key that answered, so "/docs" served from "/docs/index.html"
        // carries it too.
        if (key.ends_with(".html"))
            response.content_security_policy = page_policy(policy, table.script_hashes);
        return response;
    }
    return fmt::format("asset not found: {}", path);
}

}  // namespace zavlin::gui
