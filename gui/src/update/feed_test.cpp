/*
 * These tests cover the platform key of this build and the parsing of valid and invalid feeds. The
 * refusal cases check the exact reason text, and they run roughly in the order parse_feed checks
 * things, so each case shows which check fires first.
 */
#include "update/feed.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

// This test asserts nothing on an architecture that is neither x86_64 nor aarch64.
TEST(Feed, PlatformKeyNamesThisBuild) {
#if defined(__x86_64__)
    EXPECT_EQ(feed_platform_key(), "linux-x86_64");
#elif defined(__aarch64__)
    EXPECT_EQ(feed_platform_key(), "linux-aarch64");
#endif
}

// The extra "size", "extra" and "pub_date" keys must be ignored, and only the requested platform's
// entry is returned.
TEST(Feed, ReadsTheReleaseForOnePlatform) {
    const auto release = parse_feed(R"({
        "version": "0.2.0", "notes": "Faster start.", "pub_date": "2025-06-01T12:00:00Z",
        "platforms": {
            "linux-x86_64": {"url": "https://h/x.tar.gz", "signature": "sig x"},
            "linux-aarch64": {"url": "https://h/a.tar.gz", "signature": "sig a", "size": 3}
        },
        "extra": true
    })",
                                    "linux-aarch64");
    ASSERT_TRUE(release) << release.error();
    EXPECT_EQ(release->version_text, "0.2.0");
    EXPECT_EQ(release->version, parse_version("0.2.0"));
    EXPECT_EQ(release->notes, "Faster start.");
    EXPECT_EQ(release->url, "https://h/a.tar.gz");
    EXPECT_EQ(release->signature, "sig a");

    // A null "notes" gives no notes rather than an error.
    const auto without_notes = parse_feed(
        R"({"version": "1.0.0", "notes": null, "platforms": {"p": {"url": "u", "signature": "s"}}})",
        "p");
    ASSERT_TRUE(without_notes) << without_notes.error();
    EXPECT_EQ(without_notes->notes, std::nullopt);
}

// Each case is parsed for platform "p". A numeric version is reported as having no version text
// because required_text refuses non-strings, and an empty url counts as missing.
TEST(Feed, RefusesDocumentsThatAreNotAFeed) {
    const struct {
        const char* document;
        const char* reason;
    } cases[] = {
        {"<html>Not Found</html>", "the feed is not JSON"},
        {"[]", "the feed is not a JSON object"},
        {R"({"platforms": {"p": {"url": "u", "signature": "s"}}})",
         "the feed has no \"version\" text"},
        {R"({"version": 2, "platforms": {}})", "the feed has no \"version\" text"},
        {R"({"version": "v1.0.0", "platforms": {}})",
         "the feed's version v1.0.0 is not a semantic version"},
        {R"({"version": "1.0.0", "notes": 5, "platforms": {}})",
         "the feed's \"notes\" are not text"},
        {R"({"version": "1.0.0"})", "the feed has no \"platforms\" object"},
        {R"({"version": "1.0.0", "platforms": {"q": {"url": "u", "signature": "s"}}})",
         "the feed has no entry for p"},
        {R"({"version": "1.0.0", "platforms": {"p": "u"}})",
         "the feed's entry for p is not an object"},
        {R"({"version": "1.0.0", "platforms": {"p": {"url": "u"}}})",
         "the feed's entry for p needs a \"url\" and a \"signature\""},
        {R"({"version": "1.0.0", "platforms": {"p": {"url": "", "signature": "s"}}})",
         "the feed's entry for p needs a \"url\" and a \"signature\""},
    };
    for (const auto& c : cases) {
        const auto release = parse_feed(c.document, "p");
        // A parse that succeeds is compared as an empty string, so it fails the test and prints
        // the document.
        EXPECT_EQ(release ? std::string() : release.error(), c.reason) << c.document;
    }
}

}  // namespace
}  // namespace zavlin
