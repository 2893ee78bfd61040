/*
 * Checks parse_requirement against the comparators it should build and the exact message for each
 * rejected text. Then checks requirement_matches against versions it must allow and refuse, for
 * every operator and number of parts, including 64-bit overflow edges and the pre-release rule.
 * Finally checks range_allows over alternatives.
 */
#include <gtest/gtest.h>

#include "model/semver.hpp"

namespace zavlin {
namespace {

// Test inputs must be valid versions, because value() on an empty std::optional throws
// std::bad_optional_access.
Version v(std::string_view text) {
    return parse_version(text).value();
}

TEST(Requirement, ParsesOperatorsPartsAndWildcards) {
    using Op = CompareOp;
    // Omitted minor, patch and pre default to absent or empty, matching what the parser stores for
    // left-out or wildcard parts.
    const auto c = [](Op op, std::uint64_t major, std::optional<std::uint64_t> minor = {},
                      std::optional<std::uint64_t> patch = {}, std::vector<std::string> pre = {}) {
        return Comparator{op, major, minor, patch, std::move(pre)};
    };
    struct Case {
        std::string_view text;
        std::vector<Comparator> comparators;
    };
    // Lone wildcards, even with spaces or upper case, give no comparators. A wildcard part without
    // an operator gives exact with only the numbers before it, while "^0.x" keeps its written
    // caret. Build metadata is dropped.
    const Case cases[] = {
        {"*", {}},
        {" x ", {}},
        {"X", {}},
        {"1.2.3", {c(Op::caret, 1, 2, 3)}},
        {"1", {c(Op::caret, 1)}},
        {"1.x", {c(Op::exact, 1)}},
        {"1.*.*", {c(Op::exact, 1)}},
        {"1.2.X", {c(Op::exact, 1, 2)}},
        {"=20", {c(Op::exact, 20)}},
        {">=18, <21", {c(Op::greater_eq, 18), c(Op::less, 21)}},
        {" >1.2 ,<= 3.0.0 ", {c(Op::greater, 1, 2), c(Op::less_eq, 3, 0, 0)}},
        {"~1.2.3-rc.1+build", {c(Op::tilde, 1, 2, 3, {"rc", "1"})}},
        {"^0.x", {c(Op::caret, 0)}},
    };
    // Each comparator list is compared whole, so order and every defaulted field count.
    for (const Case& k : cases) {
        auto requirement = parse_requirement(k.text);
        ASSERT_TRUE(requirement) << k.text << ": " << requirement.error();
        EXPECT_EQ(requirement->comparators, k.comparators) << k.text;
    }
}

TEST(Requirement, DescribesWhatItRejects) {
    // Each text yields its first problem. "" is one empty piece after trimming. "*, >=1" fails on
    // the bare wildcard before ">=1" is read. ">=*" has an operator, so it is reported as a
    // wildcard major. The too-large number exceeds 18446744073709551615.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "empty comparator"},
        {">=1,", "empty comparator"},
        {"=>1", "unknown operator `=>` in `=>1`"},
        {">=", "missing version after `>=`"},
        {"*, >=1", "wildcard `*` must be the only comparator"},
        {"*.1", "unexpected wildcard in place of the major version in `*.1`"},
        {">=*", "unexpected wildcard in place of the major version in `>=*`"},
        {"1.x.3", "unexpected `3` after a wildcard in `1.x.3`"},
        {"1.2.3.4", "more than three version numbers in `1.2.3.4`"},
        {">=v1", "`v1` is not a version number in `>=v1`"},
        {"01.2", "leading zero in `01` of `01.2`"},
        {"99999999999999999999",
         "number `99999999999999999999` is too large in `99999999999999999999`"},
        {"1..2", "missing version number in `1..2`"},
        {"1.2-rc.1", "a pre-release needs major, minor and patch in `1.2-rc.1`"},
        {"1.2.3-rc.01", "invalid pre-release in `1.2.3-rc.01`"},
        {"1.2.3+", "invalid build metadata in `1.2.3+`"},
    };
    for (const auto& [text, message] : cases) {
        auto requirement = parse_requirement(text);
        ASSERT_FALSE(requirement) << text;
        EXPECT_EQ(requirement.error(), message) << text;
    }
}

TEST(Requirement, MatchesByOperatorAndPartCount) {
    struct Case {
        std::string_view requirement;
        std::vector<std::string_view> allowed;
        std::vector<std::string_view> refused;
    };
    // ">18446744073709551615" has no next major, so it matches nothing.
    // "<=18446744073709551615.18446744073709551615" has no next minor or major, so its comparator
    // has no upper limit. "*" and "<2" refuse pre-releases because none of their comparators
    // carries one.
    const Case cases[] = {
        {"*", {"0.0.0", "99.1.2"}, {"1.0.0-rc.1"}},
        {"=1", {"1.0.0", "1.99.99"}, {"0.9.9", "2.0.0"}},
        {"=1.2", {"1.2.0", "1.2.99"}, {"1.1.9", "1.3.0"}},
        {"=1.2.3", {"1.2.3", "1.2.3+build"}, {"1.2.4", "1.2.3-rc.1"}},
        {">1", {"2.0.0"}, {"1.99.99"}},
        {">1.2", {"1.3.0"}, {"1.2.99"}},
        {">1.2.3", {"1.2.4"}, {"1.2.3"}},
        {">=1", {"1.0.0", "5.0.0"}, {"0.99.0"}},
        {">=1.2", {"1.2.0"}, {"1.1.99"}},
        {">=1.2.3", {"1.2.3"}, {"1.2.2"}},
        {"<1", {"0.99.99"}, {"1.0.0"}},
        {"<1.2", {"1.1.99"}, {"1.2.0"}},
        {"<1.2.3", {"1.2.2"}, {"1.2.3"}},
        {"<=1", {"1.99.99"}, {"2.0.0"}},
        {"<=1.2", {"1.2.99"}, {"1.3.0"}},
        {"<=1.2.3", {"1.2.3"}, {"1.2.4"}},
        {"~1", {"1.0.0", "1.9.9"}, {"2.0.0", "0.9.0"}},
        {"~1.2", {"1.2.0", "1.2.9"}, {"1.3.0", "1.1.9"}},
        {"~1.2.3", {"1.2.3", "1.2.9"}, {"1.2.2", "1.3.0"}},
        {"^1", {"1.0.0", "1.9.9"}, {"2.0.0"}},
        {"^1.2", {"1.2.0", "1.9.9"}, {"1.1.9", "2.0.0"}},
        {"^0.2", {"0.2.0", "0.2.9"}, {"0.3.0", "0.1.9"}},
        {"^1.2.3", {"1.2.3", "1.9.0"}, {"1.2.2", "2.0.0"}},
        {"^0.2.3", {"0.2.3", "0.2.9"}, {"0.2.2", "0.3.0"}},
        {"^0.0.3", {"0.0.3"}, {"0.0.4", "0.0.2", "0.1.0"}},
        {"1.2.3", {"1.2.3", "1.99.0"}, {"2.0.0", "1.2.2"}},
        {"1.x", {"1.0.0", "1.5.5"}, {"2.0.0"}},
        {">18446744073709551615", {}, {"18446744073709551615.0.0"}},
        {"<=18446744073709551615.18446744073709551615",
         {"18446744073709551615.18446744073709551615.7"},
         {}},
        {">=18, <21", {"18.0.0", "20.99.0"}, {"17.9.9", "21.0.0"}},
        // The pre-release rule: only with a comparator naming the same major.minor.patch.
        {">=1.2.3-rc.1",
         {"1.2.3-rc.1", "1.2.3-rc.2", "1.2.3", "2.0.0"},
         {"1.2.3-beta", "1.2.4-rc.1"}},
        {"=1.2.3-rc.1", {"1.2.3-rc.1", "1.2.3-rc.1+b"}, {"1.2.3-rc.2", "1.2.3"}},
        {"^0.0.3-rc.1", {"0.0.3-rc.1", "0.0.3"}, {"0.0.4"}},
        {"<2", {"1.9.9"}, {"2.0.0-rc.1"}},
        {">1.2.3-rc.1, <1.2.3", {"1.2.3-rc.2"}, {"1.2.3-rc.1", "1.2.3"}},
    };
    // ASSERT ends the test at the first unparsable requirement, since matching needs a parsed one.
    for (const Case& k : cases) {
        auto requirement = parse_requirement(k.requirement);
        ASSERT_TRUE(requirement) << k.requirement << ": " << requirement.error();
        for (std::string_view text : k.allowed)
            EXPECT_TRUE(requirement_matches(*requirement, v(text)))
                << k.requirement << " / " << text;
        for (std::string_view text : k.refused)
            EXPECT_FALSE(requirement_matches(*requirement, v(text)))
                << k.requirement << " / " << text;
    }
}

// "=18" and "=20" each allow one major, so 19.0.0 falls between them, and an empty list allows
// nothing.
TEST(Requirement, RangeAllowsWhenAnyAlternativeDoes) {
    const std::vector<Requirement> alternatives = {parse_requirement("=18").value(),
                                                   parse_requirement("=20").value()};
    EXPECT_TRUE(range_allows(alternatives, v("18.1.0")));
    EXPECT_TRUE(range_allows(alternatives, v("20.0.0")));
    EXPECT_FALSE(range_allows(alternatives, v("19.0.0")));
    EXPECT_FALSE(range_allows({}, v("1.0.0")));
}

}  // namespace
}  // namespace zavlin
