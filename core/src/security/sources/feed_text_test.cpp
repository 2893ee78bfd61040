/*
 * Tests the feed text helpers with tables of input and expected output, covering case, whitespace,
 * band edges, NaN, blank lines and alias order.
 */
#include "security/sources/feed_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zavlin {
namespace {

// Capitalisation and surrounding spaces or a newline are ignored; "none" and "unknown" are not
// severity words here and give unknown.
TEST(FeedText, SeverityWords) {
    const std::pair<std::string_view, Severity> cases[] = {
        {"critical", Severity::critical}, {"CRITICAL", Severity::critical},
        {"High", Severity::high},         {" Moderate \n", Severity::medium},
        {"medium", Severity::medium},     {"low", Severity::low},
        {"", Severity::unknown},          {"none", Severity::unknown},
        {"hi gh", Severity::unknown},     {"unknown", Severity::unknown},
    };
    for (const auto& [text, severity] : cases) EXPECT_EQ(parse_severity(text), severity) << text;
}

// Each band edge is tested on both sides, e.g. 9.0 is critical and 8.99 is high; 0 and below are
// unknown.
TEST(FeedText, SeverityFromScore) {
    const std::pair<float, Severity> cases[] = {
        {10.0F, Severity::critical},
        {9.0F, Severity::critical},
        {8.99F, Severity::high},
        {7.0F, Severity::high},
        {6.9F, Severity::medium},
        {4.0F, Severity::medium},
        {3.9F, Severity::low},
        {0.1F, Severity::low},
        {0.0F, Severity::unknown},
        {-1.0F, Severity::unknown},
        {std::numeric_limits<float>::quiet_NaN(), Severity::unknown},
    };
    for (const auto& [score, severity] : cases)
        EXPECT_EQ(severity_from_cvss_score(score), severity) << score;
}

// The fifth case skips two blank lines and trims the indent; anything after the first non-blank
// line is dropped.
TEST(FeedText, SummaryLine) {
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {std::nullopt, std::nullopt},
        {"", ""},
        {" \n\t\n", ""},
        {"One line", "One line"},
        {"\n  \n   Indented third line  \nmore", "Indented third line"},
        {"First\r\nSecond", "First"},
    };
    for (const auto& [text, summary] : cases)
        EXPECT_EQ(summary_line(text), summary) << text.value_or("(none)");
}

// Matching is case-sensitive, so "cve-2024-2" is skipped; after the first match, position is 2,
// one past "CVE-2024-1".
TEST(FeedText, CveAliasesInOrder) {
    const std::vector<std::string> aliases = {"GHSA-1", "CVE-2024-1", "cve-2024-2", "CVE-2024-3"};
    std::size_t position = 0;
    EXPECT_EQ(first_cve_alias(aliases, position), "CVE-2024-1");
    EXPECT_EQ(position, 2u);
    EXPECT_EQ(first_cve_alias(aliases, position), "CVE-2024-3");
    EXPECT_EQ(first_cve_alias(aliases, position), std::nullopt);
    EXPECT_EQ(position, aliases.size());
    // An empty list returns nothing at once.
    std::size_t start = 0;
    EXPECT_EQ(first_cve_alias({}, start), std::nullopt);
}

}  // namespace
}  // namespace zavlin
