/*
 * Table tests for trimming, splitting and lower-casing. Each case gives the input with the
 * expected result of every function applied to it. The inputs mix ASCII space, multi-byte Unicode
 * spaces, a zero-width character that is not space, and malformed, truncated or overlong bytes,
 * which must never be trimmed or split away.
 */
#include "util/text.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

const std::string k_nbsp = "\xC2\xA0";             // U+00A0
const std::string k_ideographic = "\xE3\x80\x80";  // U+3000
const std::string k_nel = "\xC2\x85";              // U+0085
const std::string k_em_space = "\xE2\x80\x83";     // U+2003
const std::string k_zero_width = "\xE2\x80\x8B";   // U+200B, not white space
// Overlong bytes that would fold to a plain space if shortest form were not required; they must
// stay in every result.
const std::string k_overlong_space = "\xC0\xA0";

TEST(Text, TrimsUnicodeWhiteSpace) {
    struct Case {
        std::string in;
        std::string start, end, both;
    };
    // The columns hold the results of trim_start, trim_end and trim in that order. The malformed
    // cases show that trimming stops at the first byte that decodes as U+FFFD.
    const Case cases[] = {
        {"", "", "", ""},
        {"x", "x", "x", "x"},
        {" \t\r\n x y \v\f", "x y \v\f", " \t\r\n x y", "x y"},
        {k_ideographic + "node" + k_nbsp, "node" + k_nbsp, k_ideographic + "node", "node"},
        {k_nel + k_em_space + "a" + k_em_space, "a" + k_em_space, k_nel + k_em_space + "a", "a"},
        {k_zero_width + "a", k_zero_width + "a", k_zero_width + "a", k_zero_width + "a"},
        {" \xFF ", "\xFF ", " \xFF", "\xFF"},  // invalid bytes stay
        {" " + k_overlong_space, k_overlong_space, " " + k_overlong_space, k_overlong_space},
        {"\xE3\x80 ", "\xE3\x80 ", "\xE3\x80", "\xE3\x80"},  // truncated sequence stays
        {"a\x80 ", "a\x80 ", "a\x80", "a\x80"},              // a stray continuation byte stays
        {"  " + k_nbsp, "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim_start(c.in), c.start) << c.in;
        EXPECT_EQ(trim_end(c.in), c.end) << c.in;
        EXPECT_EQ(trim(c.in), c.both) << c.in;
    }
}

TEST(Text, SplitsOnRunsOfWhiteSpace) {
    struct Case {
        std::string in;
        std::vector<std::string> pieces;
    };
    // A lone invalid byte becomes its own piece. The overlong space is not space, so it joins the
    // letter that follows it.
    const Case cases[] = {
        {"", {}},
        {" \t ", {}},
        {"nodejs 20.11.0 18.19.0", {"nodejs", "20.11.0", "18.19.0"}},
        {"  >=18 \t <21  ", {">=18", "<21"}},
        {"a" + k_ideographic + "b" + k_nbsp + k_nbsp + "c", {"a", "b", "c"}},
        {"\xFF " + k_overlong_space + "x", {"\xFF", k_overlong_space + "x"}},
    };
    for (const auto& c : cases) {
        const auto pieces = split_whitespace(c.in);
        // The views are copied into strings so that the pieces are compared by content.
        EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.end()), c.pieces) << c.in;
    }
}

TEST(Text, LowersAsciiOnly) {
    // The bytes at or above 0x80 pass through unchanged; only the ASCII capitals are lowered.
    EXPECT_EQ(ascii_lower("NodeJS-\xC3\x89Z"), "nodejs-\xC3\x89z");
    EXPECT_TRUE(is_unicode_space(0x3000));
    EXPECT_TRUE(is_unicode_space(0x85));
    // Neither value is in is_unicode_space's list or its 0x2000 to 0x200A range.
    EXPECT_FALSE(is_unicode_space(0x180E));
    EXPECT_FALSE(is_unicode_space(0x1C));
}

}  // namespace
}  // namespace zavlin
