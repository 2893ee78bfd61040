/*
 * Tests for the Node.js security-wg index source. They cover which environment lists apply to a
 * darwin or linux build, and how one entry becomes an advisory (id, summary line, severity). They
 * also cover how a whole index text parses, orders, filters and fails. Entries and index texts are
 * built in place and the results are compared field by field.
 */
#include "security/sources/node_advisories.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

TEST(NodeAdvisories, EnvironmentFilter) {
    const auto mac = node_environments_for("darwin");
    const auto linux = node_environments_for("linux");
    struct Case {
        std::vector<std::string> environments;
        bool on_mac;
        bool on_linux;
    };
    // An empty list applies everywhere and "macos" counts as a darwin name. Matching is by exact
    // text, so "Linux" and "ALL" match neither platform.
    const Case cases[] = {
        {{}, true, true},
        {{"all"}, true, true},
        {{"linux"}, false, true},
        {{"windows", "darwin"}, true, false},
        {{"macos"}, true, false},
        {{"windows"}, false, false},
        {{"Linux", "ALL"}, false, false},  // exact texts only
    };
    for (const Case& c : cases) {
        NodeEntry entry;
        entry.affected_environments = c.environments;
        EXPECT_EQ(node_entry_applies(entry, mac), c.on_mac)
            << testing::PrintToString(c.environments);
        EXPECT_EQ(node_entry_applies(entry, linux), c.on_linux)
            << testing::PrintToString(c.environments);
    }
    // "macos" yields the same accepted list as "darwin", so either platform name selects the same
    // entries.
    EXPECT_EQ(node_environments_for("macos"), mac);
}

TEST(NodeAdvisories, EntryBecomesAdvisory) {
    NodeEntry entry;
    entry.cve = {"CVE-2024-1", "CVE-2024-2"};
    entry.vulnerable = "<20.11.1";
    entry.patched = ">=20.11.1";
    entry.ref = "https://example.test/a";
    // The summary is the first line with text, trimmed: "   Third line  " becomes "Third line".
    // The overview is ignored because a description is present.
    entry.description = "\n \n   Third line  \nrest";
    entry.overview = "not used";
    entry.cvss = "CVSS:3.1/AV:N";
    entry.cvss_score = 7.0F;
    // The score 7.0 decides the severity (high) over the written "low".
    entry.severity = "low";
    const Advisory advisory = advisory_from_node_entry("12", entry);
    EXPECT_EQ(advisory.id, "CVE-2024-1");
    EXPECT_EQ(advisory.kind, RuntimeKind::node);
    EXPECT_EQ(advisory.cves, entry.cve);
    EXPECT_EQ(advisory.summary, "Third line");
    EXPECT_EQ(advisory.url, "https://example.test/a");
    EXPECT_EQ(advisory.severity, Severity::high);
    EXPECT_EQ(advisory.cvss_score, 7.0F);
    EXPECT_EQ(advisory.cvss_vector, "CVSS:3.1/AV:N");
    EXPECT_EQ(advisory.vulnerable, "<20.11.1");
    EXPECT_EQ(advisory.patched, ">=20.11.1");
}

TEST(NodeAdvisories, MissingOptionalKeys) {
    // With no CVE the id is "nodejs-sec-" plus the key. Every other field equals a default
    // Advisory.
    const Advisory bare = advisory_from_node_entry("42", NodeEntry{});
    Advisory expected;
    expected.id = "nodejs-sec-42";
    EXPECT_EQ(bare, expected);
    EXPECT_EQ(bare.summary, "no description published");
}

TEST(NodeAdvisories, SummaryAndSeveritySources) {
    struct Case {
        std::optional<std::string> description;
        std::optional<std::string> overview;
        std::optional<float> score;
        std::optional<std::string> severity;
        std::string_view summary;
        Severity expected;
    };
    // An absent description falls back to overview, but a blank one gives an empty summary.
    // Severity text is trimmed and case-insensitive. A present score overrides the text: 0.0 gives
    // unknown, 0.5 low, 4.0 medium and 9.8 critical.
    const Case cases[] = {
        {std::nullopt, "Overview line", std::nullopt, " Moderate ", "Overview line",
         Severity::medium},
        {"  ", "Overview line", std::nullopt, std::nullopt, "", Severity::unknown},
        {"Text", std::nullopt, 0.0F, "critical", "Text", Severity::unknown},
        {"Text", std::nullopt, 9.8F, std::nullopt, "Text", Severity::critical},
        {"Text", std::nullopt, 4.0F, "high", "Text", Severity::medium},
        {"Text", std::nullopt, 0.5F, std::nullopt, "Text", Severity::low},
        {"Text", std::nullopt, std::nullopt, "HIGH", "Text", Severity::high},
    };
    for (const Case& c : cases) {
        NodeEntry entry;
        entry.description = c.description;
        entry.overview = c.overview;
        entry.cvss_score = c.score;
        entry.severity = c.severity;
        const Advisory advisory = advisory_from_node_entry("1", entry);
        EXPECT_EQ(advisory.summary, c.summary);
        EXPECT_EQ(advisory.severity, c.expected) << c.summary;
    }
}

}  // namespace
}  // namespace zavlin

namespace zavlin {
namespace {

std::vector<std::string> ids(const std::vector<Advisory>& advisories) {
    std::vector<std::string> result;
    for (const Advisory& advisory : advisories) result.push_back(advisory.id);
    return result;
}

TEST(NodeAdvisories, IndexEntriesInKeyOrderAndFiltered) {
    // The index mixes inputs the parser must accept: unknown keys, null optional fields, an
    // integer score and an empty cve list.
    const std::string_view index = R"({
        "2": {"cve": ["CVE-2"], "affectedEnvironments": ["all"]},
        "10": {"cve": ["CVE-10"], "affectedEnvironments": ["linux"]},
        "42": {"vulnerable": "<20.11.1", "unknown": {"x": 1}},
        "3": {"cve": [], "affectedEnvironments": ["windows", "darwin"], "cvss_score": 9},
        "1": {"cve": ["CVE-1a", "CVE-1b"], "cvss_score": null, "severity": null}
    })";
    const auto mac = node_environments_for("darwin");
    const auto linux = node_environments_for("linux");
    using Ids = std::vector<std::string>;

    const auto on_mac = parse_node_index(index, mac);
    ASSERT_TRUE(on_mac) << on_mac.error().message();
    // Keys sort as bytes, so "1" < "10" < "2" < "3" < "42". On darwin, "10" (linux only) drops
    // out. Entry 3 has no CVE, so its id is "nodejs-sec-3".
    EXPECT_EQ(ids(*on_mac), (Ids{"CVE-1a", "CVE-2", "nodejs-sec-3", "nodejs-sec-42"}));
    EXPECT_EQ(on_mac->front().cves, (Ids{"CVE-1a", "CVE-1b"}));
    EXPECT_EQ(on_mac->at(2).severity, Severity::critical);
    EXPECT_EQ(on_mac->at(3).vulnerable, "<20.11.1");
    // A missing patched reads as an empty text.
    EXPECT_EQ(on_mac->at(3).patched, "");

    const auto on_linux = parse_node_index(index, linux);
    ASSERT_TRUE(on_linux);
    // On linux, "10" comes in and "3" (windows, darwin) drops out.
    EXPECT_EQ(ids(*on_linux), (Ids{"CVE-1a", "CVE-10", "CVE-2", "nodejs-sec-42"}));

    EXPECT_TRUE(parse_node_index("{}", mac)->empty());
}

TEST(NodeAdvisories, BadIndexesFail) {
    // Each text breaks one rule: a text score, cve as a string or null, a non-text environment, a
    // key repeated at either level, trailing text, or a non-object top level.
    const std::string_view cases[] = {
        R"({"1": {"cvss_score": "7.5"}})",
        R"({"1": {"cve": "CVE-1"}})",
        R"({"1": {"cve": null}})",
        R"({"1": {"affectedEnvironments": [1]}})",
        R"({"1": {}, "1": {}})",
        R"({"1": {"ref": "a", "ref": "b"}})",
        R"({"1": []}trailing)",
        R"([{"cve": []}])",
        R"("index")",
        "<html>",
    };
    const auto mac = node_environments_for("darwin");
    for (std::string_view text : cases) {
        const auto advisories = parse_node_index(text, mac);
        ASSERT_FALSE(advisories) << text;
        EXPECT_TRUE(advisories.error().message().starts_with(
            "could not parse Node.js security-wg database: "))
            << advisories.error().message();
    }
}

}  // namespace
}  // namespace zavlin
