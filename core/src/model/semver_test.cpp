/*
 * Tests version parsing, writing and ordering against many valid and invalid texts. The texts
 * cover the textual round trip, the exact refusal messages, a full precedence chain checked pair
 * by pair, and equality that takes build metadata into account.
 */
#include "model/semver.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

// Parses a text the test expects to be valid. A refusal is recorded as a failure, and the default
// Version comes back so the test can go on.
Version v(std::string_view text) {
    auto version = parse_version(text);
    EXPECT_TRUE(version.has_value()) << text;
    return version.value_or(Version{});
}

TEST(Version, ParsesCompleteVersionsAndWritesThemBack) {
    const std::string_view texts[] = {
        "0.0.0",
        "1.2.3",
        "20.11.1",
        "1.0.0-alpha",
        "1.0.0-alpha.1",
        "1.0.0-0.3.7",
        "1.0.0-x.7.z.92",
        "1.0.0-x-y-z.--",
        "1.0.0+20130313144700",
        "1.0.0-beta+exp.sha.5114f85",
        "1.0.0+21AF26D3----117B344092BD",
        "1.0.0+001",
        "18446744073709551615.0.0",
    };
    // Each text must come back byte for byte, including build identifiers such as "001" that keep
    // their leading zeros.
    for (std::string_view text : texts) EXPECT_EQ(version_to_string(v(text)), text);

    const Version full = v("1.2.3-rc.1+build.05");
    EXPECT_EQ(full.major, 1u);
    EXPECT_EQ(full.minor, 2u);
    EXPECT_EQ(full.patch, 3u);
    EXPECT_EQ(full.pre, (std::vector<std::string>{"rc", "1"}));
    // Build identifiers stay text as written, so "05" is not read as a number.
    EXPECT_EQ(full.build, (std::vector<std::string>{"build", "05"}));
    EXPECT_TRUE(full.is_prerelease());
}

TEST(Version, RejectsEverythingElse) {
    const std::string_view texts[] = {
        "",
        "1",
        "1.2",
        "1.2.3.4",
        "v1.2.3",
        "V1.2.3",
        "01.2.3",
        "1.02.3",
        "1.2.03",
        "1.2.3-",
        "1.2.3+",
        "1.2.3-01",
        "1.2.3-rc..1",
        "1.2.3-rc_1",
        "1.2.3+b..1",
        " 1.2.3",
        "1.2.3 ",
        "1.2.-3",
        "-1.2.3",
        "1..3",
        "a.b.c",
        "1.2.3-rc+",
        "18446744073709551616.0.0",
        "1.2.x",
    };
    for (std::string_view text : texts) EXPECT_FALSE(parse_version(text).has_value()) << text;
}

// The reason a text is refused names the part at fault.
TEST(Version, RefusalsSayWhy) {
    const std::pair<std::string_view, std::string> cases[] = {
        {"", "empty version"},
        {"22", "unexpected end of input, expected the minor version number"},
        {"1.2", "unexpected end of input, expected the patch version number"},
        {"v22.11.0", "unexpected character `v` in the major version number"},
        {" 1.2.3", "unexpected character ` ` in the major version number"},
        {"1.2.x", "unexpected character `x` in the patch version number"},
        {"1.2.3.4", "unexpected character `.` in the patch version number"},
        {"1.02.3", "leading zero in the minor version number"},
        {"18446744073709551616.0.0", "the major version number is too large"},
        {"1..3", "empty minor version number"},
        {"1.2.3-rc..1", "invalid pre-release identifiers `rc..1`"},
        {"1.2.3+", "invalid build identifiers ``"},
    };
    for (const auto& [text, reason] : cases) {
        const auto parsed = parse_version_with_reason(text);
        ASSERT_FALSE(parsed) << text;
        EXPECT_EQ(parsed.error(), reason) << text;
    }
    const auto parsed = parse_version_with_reason("22.11.0-rc.1+b5");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(version_to_string(*parsed), "22.11.0-rc.1+b5");
}

TEST(Version, PrecedenceFollowsTheReleaseOrderThenBuild) {
    // Strictly ascending. Numeric pre-release identifiers compare as numbers (2 before 10) and
    // sort below alphanumeric ones. A release follows its pre-releases, and build metadata then
    // orders versions that are otherwise equal.
    const std::string_view ascending[] = {
        "1.0.0-0",       "1.0.0-2",
        "1.0.0-10",      "1.0.0-alpha",
        "1.0.0-alpha.1", "1.0.0-alpha.beta",
        "1.0.0-beta",    "1.0.0-beta.2",
        "1.0.0-beta.11", "1.0.0-rc.1",
        "1.0.0",         "1.0.0+01",
        "1.0.0+1",       "1.0.0+2",
        "1.0.0+10",      "1.0.0+a",
        "1.0.0+a.1",     "1.0.1",
        "1.1.0",         "2.0.0",
        "10.0.0",        "18446744073709551615.0.0",
    };
    // Comparing every pair with the pair of list positions checks less, equal and greater at once,
    // symmetry included.
    for (std::size_t i = 0; i < std::size(ascending); ++i)
        for (std::size_t j = 0; j < std::size(ascending); ++j)
            EXPECT_EQ(v(ascending[i]) <=> v(ascending[j]), i <=> j)
                << ascending[i] << " vs " << ascending[j];
}

TEST(Version, EqualityComparesAllParts) {
    EXPECT_EQ(v("1.2.3+a"), v("1.2.3+a"));
    EXPECT_NE(v("1.2.3+a"), v("1.2.3+b"));
    // Build text is compared as written, so "1" and "01" are different versions.
    EXPECT_NE(v("1.2.3+1"), v("1.2.3+01"));
    EXPECT_NE(v("1.2.3"), v("1.2.3+a"));
    EXPECT_NE(v("1.2.3-rc"), v("1.2.3"));
}

}  // namespace
}  // namespace zavlin
