/*
 * Runs serve_asset over the fixture table to check the order in which candidate keys are tried,
 * that only HTML answers carry the policy with the script hash, content types, the error on an
 * empty table, and how percent_decode treats malformed triples.
 */
#include "app/assets/asset_request.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/assets/asset_lookup.hpp"
#include "app/assets/codegen/asset_codegen.hpp"
#include "testing/fixture_assets.hpp"

namespace zavlin::gui {
namespace {

// The base policy; the page's policy is this followed by a script-src holding the table's hash.
constexpr std::string_view k_policy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:";

TEST(ServeAsset, TriesThePathThenHtmlThenFolderIndexThenThePage) {
    struct Case {
        std::string_view path;
        std::string_view key;
    };
    // "/guide" exists both as guide.html and as guide/index.html, so the ".html" candidate wins;
    // "/docs" has only a folder index.
    const Case cases[] = {
        {"", "/index.html"},
        {"/", "/index.html"},
        {"/index.html", "/index.html"},
        {"/app.js", "/app.js"},
        {"/modules/footer.js", "/modules/footer.js"},  // a module in a folder of its own
        {"/styles.css", "/styles.css"},
        {"/guide", "/guide.html"},   // ".html" before "/index.html"
        {"/guide/", "/guide.html"},  // one trailing "/" is dropped
        {"/guide/index.html", "/guide/index.html"},
        {"/docs", "/docs/index.html"},
        {"/docs/", "/docs/index.html"},
        {"/dashboard", "/index.html"},  // a view's name gets the page
        {"/no/such/file.js", "/index.html"},
        {"/%61pp.js", "/app.js"},  // percent-decoded
        {"//", "/index.html"},
    };
    for (const auto& c : cases) {
        const auto response = serve_asset(fixture_ui_assets(), k_policy, c.path);
        ASSERT_TRUE(response) << c.path;
        EXPECT_EQ(response->key, c.key) << c.path;
        const EmbeddedAsset* asset = find_asset(fixture_ui_assets(), c.key);
        ASSERT_NE(asset, nullptr);
        // Comparing the body with a fresh decompression checks the bytes served, not only the key
        // chosen.
        EXPECT_EQ(response->body, decompress_asset(*asset)) << c.path;
    }
}

TEST(ServeAsset, PagesCarryThePolicyWithTheScriptHashAndOtherFilesNone) {
    const auto script = serve_asset(fixture_ui_assets(), k_policy, "/app.js");
    ASSERT_TRUE(script);
    // The hash of the served script must be the table's only hash, which shows the table's hashes
    // match the bytes actually embedded.
    const std::string hash = script_hash_source(script->body);
    ASSERT_EQ(fixture_ui_assets().script_hashes.size(), 1u);
    EXPECT_EQ(fixture_ui_assets().script_hashes[0], hash);
    EXPECT_EQ(hash.size(), 53u);

    const auto page = serve_asset(fixture_ui_assets(), k_policy, "/");
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->content_security_policy);
    EXPECT_EQ(*page->content_security_policy,
              "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
              "script-src 'self' " +
                  hash);
    // An HTML key reached through the folder-index candidate carries the policy as well.
    EXPECT_TRUE(serve_asset(fixture_ui_assets(), k_policy, "/docs")->content_security_policy);
    EXPECT_FALSE(script->content_security_policy);
    EXPECT_FALSE(
        serve_asset(fixture_ui_assets(), k_policy, "/styles.css")->content_security_policy);
}

TEST(ServeAsset, ContentTypesComeFromTheKey) {
    struct Case {
        std::string_view path;
        std::string_view type;
    };
    const Case cases[] = {
        {"/", "text/html"},
        {"/app.js", "text/javascript"},
        {"/modules/footer.js", "text/javascript"},
        {"/styles.css", "text/css"},
        {"/guide", "text/html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serve_asset(fixture_ui_assets(), k_policy, c.path)->content_type, c.type)
            << c.path;
}

TEST(ServeAsset, FailsWhenEvenThePageIsMissing) {
    // Two empty slots and no assets: each candidate's slot holds k_empty_slot, so find_asset
    // returns null for all four.
    const std::uint16_t slots[] = {k_empty_slot, k_empty_slot};
    const EmbeddedAssetTable empty{0, slots, {}, {}};
    const auto response = serve_asset(empty, k_policy, "/dashboard/");
    ASSERT_FALSE(response);
    // The message names the path after the trailing "/" and then the leading "/" are removed.
    EXPECT_EQ(response.error(), "asset not found: dashboard");
}

TEST(PercentDecode, DecodesTriplesAndKeepsAnythingElse) {
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    // "%%41" keeps the first "%", whose next two characters are not both hex digits; "%E2%9C%93"
    // decodes each triple to its own byte, so multi-byte characters come through byte by byte.
    const Case cases[] = {
        {"plain", "plain"}, {"a%20b", "a b"}, {"%2Fx%2f", "/x/"}, {"100%", "100%"},
        {"%4", "%4"},       {"%zz", "%zz"},   {"%%41", "%A"},     {"%E2%9C%93", "\xE2\x9C\x93"},
    };
    for (const auto& c : cases) EXPECT_EQ(percent_decode(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace zavlin::gui
