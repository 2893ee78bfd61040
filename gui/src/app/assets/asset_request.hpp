#pragma once
// Answering a request of the app's own scheme from the embedded assets.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/assets/embedded_assets.hpp"
#include "util/expected.hpp"

namespace zavlin::gui {

struct AssetResponse {
    std::string key;  // the asset that answered ("/index.html")
    std::string_view content_type;
    std::vector<unsigned char> body;
    std::optional<std::string> content_security_policy;  // HTML pages only
};

// The asset for a request path: one trailing "/" is dropped and the rest percent-decoded; then
// the path, the path with ".html", the path with "/index.html" and finally "index.html" are
// tried in turn, so every path that names no file gets the page. HTML answers carry `policy`
// with the table's script hashes. Fails with "asset not found: {path}" when even the page is
// missing.
Expected<AssetResponse, std::string> serve_asset(const EmbeddedAssetTable& table,
                                                 std::string_view policy,
                                                 std::string_view request_path);

// `text` with every "%XY" of two hexadecimal digits replaced by its byte; a "%" that starts no
// such triple stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace zavlin::gui
