/*
 * Tests for the OSV source: the exact bytes of the query body, how one vulnerability maps to an
 * advisory, and which answer texts parse or fail. Vulnerabilities are built in code with the range
 * helper; answers are parsed from literal JSON.
 */
#include "security/sources/osv.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

// Test version texts are known to parse, so the result is dereferenced without a check.
Version v(std::string_view text) {
    return *parse_version(text);
}

// A nullopt value gives an event without a fixed key, as an introduced or last_affected event is
// read.
OsvRange range(std::vector<std::optional<std::string>> fixed) {
    OsvRange result;
    for (auto& value : fixed) result.events.push_back(OsvEvent{std::move(value)});
    return result;
}

TEST(Osv, QueryBodyByteForByte) {
    EXPECT_EQ(osv_query_body("pnpm", v("9.1.0")),
              R"({"package":{"ecosystem":"npm","name":"pnpm"},"version":"9.1.0"})");
    // The body keeps the prerelease and the "+build.7" part, so version_to_string writes the whole
    // version.
    EXPECT_EQ(osv_query_body("yarn", v("4.0.0-rc.1+build.7")),
              R"({"package":{"ecosystem":"npm","name":"yarn"},"version":"4.0.0-rc.1+build.7"})");
    EXPECT_EQ(osv_package_name(RuntimeKind::pnpm), "pnpm");
    EXPECT_EQ(osv_package_name(RuntimeKind::yarn), "yarn");
    EXPECT_EQ(osv_package_name(RuntimeKind::node), std::nullopt);
}

TEST(Osv, VulnerabilityBecomesAdvisory) {
    OsvVuln vuln;
    vuln.id = "GHSA-xxxx";
    vuln.details = "Details first line\nsecond";
    vuln.aliases = {"GHSA-other", "CVE-2024-9"};
    // Ubuntu is skipped and the first CVSS type wins, so the V3 vector is kept and the V4 one is
    // not read.
    vuln.severity = {{"Ubuntu", "high"}, {"CVSS_V3", "CVSS:3.1/AV:N"}, {"CVSS_V4", "CVSS:4.0"}};
    // Events without "fixed" (introduced, last_affected) add nothing.
    vuln.affected = {OsvAffected{{range({std::nullopt, "9.1.4"}), range({"9.0.9"})}},
                     OsvAffected{{range({"9.1.4"})}}};
    // "MODERATE" gives medium; cvss_score stays unset because OSV supplies none.
    vuln.database_specific = OsvDatabaseSpecific{"MODERATE"};
    const Advisory advisory = advisory_from_osv(vuln, RuntimeKind::pnpm, v("9.1.0"));
    EXPECT_EQ(advisory.id, "GHSA-xxxx");
    EXPECT_EQ(advisory.kind, RuntimeKind::pnpm);
    EXPECT_EQ(advisory.cves, std::vector<std::string>{"CVE-2024-9"});
    EXPECT_EQ(advisory.summary, "Details first line");
    EXPECT_EQ(advisory.url, "https://osv.dev/vulnerability/GHSA-xxxx");
    EXPECT_EQ(advisory.severity, Severity::medium);
    EXPECT_EQ(advisory.cvss_score, std::nullopt);
    EXPECT_EQ(advisory.cvss_vector, "CVSS:3.1/AV:N");
    EXPECT_EQ(advisory.vulnerable, "=9.1.0");
    EXPECT_EQ(advisory.patched, ">=9.1.4 || >=9.0.9 || >=9.1.4");
}

TEST(Osv, BareVulnerability) {
    OsvVuln vuln;
    vuln.id = "OSV-1";
    vuln.summary = "Summary wins";
    vuln.details = "not used";
    // Summary beats details. With no fixed events, patched stays empty while vulnerable still
    // names the exact version.
    const Advisory advisory = advisory_from_osv(vuln, RuntimeKind::yarn, v("1.22.19"));
    EXPECT_TRUE(advisory.cves.empty());
    EXPECT_EQ(advisory.summary, "Summary wins");
    EXPECT_EQ(advisory.severity, Severity::unknown);
    EXPECT_EQ(advisory.cvss_vector, std::nullopt);
    EXPECT_EQ(advisory.vulnerable, "=1.22.19");
    EXPECT_EQ(advisory.patched, "");

    // With neither summary nor details, the placeholder text is used.
    vuln.summary.reset();
    vuln.details.reset();
    EXPECT_EQ(advisory_from_osv(vuln, RuntimeKind::yarn, v("1.22.19")).summary,
              "no description published");
}

}  // namespace
}  // namespace zavlin

namespace zavlin {
namespace {

TEST(Osv, Responses) {
    // A missing and an empty vulns list both give no vulnerabilities.
    EXPECT_TRUE(parse_osv_response("{}")->vulns.empty());
    EXPECT_TRUE(parse_osv_response(R"({"vulns": []})")->vulns.empty());
    // Keys the records do not list, such as modified, package, type, introduced and cwe_ids, are
    // ignored.
    const auto response = parse_osv_response(R"({"vulns": [{
        "id": "GHSA-1", "modified": "2024-01-01T00:00:00Z",
        "aliases": ["CVE-2024-1"],
        "severity": [{"type": "CVSS_V3", "score": "CVSS:3.1/AV:N"}],
        "affected": [{"package": {"name": "pnpm"}, "ranges": [{"type": "SEMVER",
            "events": [{"introduced": "0"}, {"fixed": "9.1.4"}]}]}],
        "database_specific": {"severity": "HIGH", "cwe_ids": []}
    }]})");
    ASSERT_TRUE(response) << response.error().message();
    ASSERT_EQ(response->vulns.size(), 1u);
    const OsvVuln& vuln = response->vulns.front();
    EXPECT_EQ(vuln.id, "GHSA-1");
    EXPECT_EQ(vuln.aliases, std::vector<std::string>{"CVE-2024-1"});
    ASSERT_EQ(vuln.affected.size(), 1u);
    EXPECT_EQ(vuln.affected[0].ranges[0].events.size(), 2u);
    EXPECT_EQ(vuln.affected[0].ranges[0].events[1].fixed, "9.1.4");
    EXPECT_EQ(vuln.database_specific->severity, "HIGH");
}

TEST(Osv, BadResponsesFail) {
    // Each text breaks one shape rule: a missing id, severity without score, vulns as an object, a
    // numeric id, a non-object top level, or non-JSON text.
    const std::string_view cases[] = {
        R"({"vulns": [{"summary": "no id"}]})",
        R"({"vulns": [{"id": "a", "severity": [{"type": "CVSS_V3"}]}]})",
        R"({"vulns": {"id": "a"}})",
        R"({"vulns": [{"id": 5}]})",
        R"([5])",
        R"("vulns")",
        "not json",
    };
    for (std::string_view text : cases) {
        const auto response = parse_osv_response(text);
        ASSERT_FALSE(response) << text;
        EXPECT_TRUE(response.error().message().starts_with("could not parse OSV response: "))
            << response.error().message();
    }
}

}  // namespace
}  // namespace zavlin
