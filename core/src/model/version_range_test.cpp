/*
 * Checks the range grammar from two sides: how normalize_comparator rewrites single tokens, and
 * how parse_version_or_range turns whole texts into one Requirement per "||" alternative. Failing
 * texts are checked for their exact reason strings. One range is checked through range_allows
 * against concrete versions.
 */
#include "model/version_range.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

// Only full versions are passed here, so the parse is expected to succeed.
Version v(std::string_view text) {
    return parse_version(text).value();
}

TEST(VersionRange, NormalizesSingleTokens) {
    // Only one leading "v" or "V" is dropped, so "vv1" keeps "v1" and "v" becomes empty. Only bare
    // numeric partials gain "="; wildcards, operators and words such as "latest" pass through
    // unchanged.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"20", "=20"},      {"20.11", "=20.11"}, {"v20", "=20"},       {"V20.11", "=20.11"},
        {"1.2.3", "1.2.3"}, {"v1.2.3", "1.2.3"}, {"20.x", "20.x"},     {"20.*", "20.*"},
        {"*", "*"},         {">=v18", ">=18"},   {"^1.2", "^1.2"},     {"=>1", "=>1"},
        {"vv1", "v1"},      {"v", ""},           {"latest", "latest"}, {"~1", "~1"},
    };
    for (const auto& [token, normalized] : cases)
        EXPECT_EQ(normalize_comparator(token), normalized) << token;
}

TEST(VersionRange, TranslatesAlternativesIntoRequirements) {
    struct Case {
        std::string_view text;
        std::vector<std::string_view> requirements;  // what each alternative should parse as
    };
    // Empty alternatives between "||" are skipped. A hyphen range keeps only its first two bounds,
    // so "1 - 2 - 3" gives >=1, <=2. A detached operator joins the next token, so "^ 1.2" becomes
    // "^1.2".
    const Case cases[] = {
        {"20", {"=20"}},
        {">= 18 < 21", {">=18, <21"}},
        {"18 || 20", {"=18", "=20"}},
        {" || 18 ||  || 20.x || ", {"=18", "20.x"}},
        {"18.0.0 || 20", {"18.0.0", "=20"}},
        {"1.2 - 2.3", {">=1.2, <=2.3"}},
        {"1 - 2 - 3", {">=1, <=2"}},
        {"* || 1", {"*", "=1"}},
        {"^ 1.2 ~1.2.3", {"^1.2, ~1.2.3"}},
    };
    for (const Case& k : cases) {
        std::vector<Requirement> expected;
        for (std::string_view text : k.requirements)
            expected.push_back(parse_requirement(text).value());
        auto parsed = parse_version_or_range(k.text);
        ASSERT_TRUE(parsed) << k.text << ": " << parsed.error();
        EXPECT_EQ(*parsed, expected) << k.text;
    }
}

TEST(VersionRange, ReportsItsReasons) {
    // "v1 - v2" fails because hyphen bounds keep their "v", and the lower bound becomes ">=v1". "*
    // 1" fails because "*" must stand alone within an alternative, while "* || 1" above passes.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"- 2", "malformed hyphen range `- 2`"},
        {" 18 ||  1 - ", "malformed hyphen range `1 -`"},
        {">=", "range `>=` ends with a dangling `>=`"},
        {"18 < ", "range `18 <` ends with a dangling `<`"},
        {"||", "empty version range"},
        {"", "empty version range"},
        {" || \t ", "empty version range"},
        {"v1 - v2", "not a version, range or channel (`v1` is not a version number in `>=v1`)"},
        {"* 1", "not a version, range or channel (wildcard `*` must be the only comparator)"},
        {"banana",
         "not a version, range or channel (`banana` is not a version number in `banana`)"},
        {">= >=1", "not a version, range or channel (unknown operator `>=>=` in `>=>=1`)"},
    };
    for (const auto& [text, reason] : cases) {
        auto parsed = parse_version_or_range(text);
        ASSERT_FALSE(parsed) << text;
        EXPECT_EQ(parsed.error(), reason) << text;
    }
}

// An upper bound of "2.3" admits every 2.3 patch, such as 2.3.9, but not 2.4.0.
TEST(VersionRange, HyphenBoundsAreInclusiveOfTheWholeUpperLine) {
    const auto range = parse_version_or_range("1.2 - 2.3").value();
    EXPECT_TRUE(range_allows(range, v("1.2.0")));
    EXPECT_TRUE(range_allows(range, v("2.3.9")));
    EXPECT_FALSE(range_allows(range, v("1.1.9")));
    EXPECT_FALSE(range_allows(range, v("2.4.0")));
}

}  // namespace
}  // namespace zavlin
