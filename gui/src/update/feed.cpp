/*
 * The update feed JSON is read and the release for one platform key is picked out. Each check
 * returns a reason text as soon as it fails, in a fixed order: parse, object, version, notes,
 * platforms, entry, url and signature. required_text is the shared rule that a missing, non-string
 * or empty value counts as absent.
 */
#include "update/feed.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "model/platform.hpp"

namespace zavlin {
namespace {

using Json = nlohmann::json;

// The string at `key`, or nothing when it is missing or not a non-empty string.
std::optional<std::string> required_text(const Json& object, std::string_view key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    std::string text = found->get<std::string>();
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

// Any architecture other than arm64 maps to "x86_64"; the tests expect "linux-x86_64" or
// "linux-aarch64".
std::string feed_platform_key() {
    const std::string_view arch = k_build_arch == Arch::arm64 ? "aarch64" : "x86_64";
    return fmt::format("{}-{}", k_build_platform, arch);
}

Expected<FeedRelease, std::string> parse_feed(std::string_view document,
                                              std::string_view platform) {
    const Json feed = Json::parse(document, nullptr, /*allow_exceptions=*/false);
    if (feed.is_discarded()) return std::string("the feed is not JSON");
    if (!feed.is_object()) return std::string("the feed is not a JSON object");

    FeedRelease release;
    const auto version_text = required_text(feed, "version");
    if (!version_text) return std::string("the feed has no \"version\" text");
    // The text must parse as a semantic version; "v1.0.0" is refused, while the original text is
    // kept as version_text.
    const auto version = parse_version(*version_text);
    if (!version)
        return fmt::format("the feed's version {} is not a semantic version", *version_text);
    release.version = *version;
    release.version_text = *version_text;

    // A "notes" key that is null is treated the same as a missing one.
    if (const auto notes = feed.find("notes"); notes != feed.end() && !notes->is_null()) {
        if (!notes->is_string()) return std::string("the feed's \"notes\" are not text");
        release.notes = notes->get<std::string>();
    }

    const auto platforms = feed.find("platforms");
    if (platforms == feed.end() || !platforms->is_object()) {
        return std::string("the feed has no \"platforms\" object");
    }
    const auto entry = platforms->find(platform);
    if (entry == platforms->end()) return fmt::format("the feed has no entry for {}", platform);
    if (!entry->is_object())
        return fmt::format("the feed's entry for {} is not an object", platform);
    auto url = required_text(*entry, "url");
    auto signature = required_text(*entry, "signature");
    // Both url and signature must be present, and an empty string counts as missing.
    if (!url || !signature) {
        return fmt::format("the feed's entry for {} needs a \"url\" and a \"signature\"", platform);
    }
    release.url = std::move(*url);
    release.signature = std::move(*signature);
    return release;
}

}  // namespace zavlin
