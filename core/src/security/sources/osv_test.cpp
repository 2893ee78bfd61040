#include "security/sources/osv.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

Version v(std::string_view text) { return *parse_version(text); }

OsvRange range(std::vector<std::optional<std::string>> fixed) {
    OsvRange result;
    for (auto& value : fixed) result.events.push_back(OsvEvent{std::move(value)});
    return result;
}

TEST(Osv, QueryBodyByteForByte) {
    EXPECT_EQ(osv_query_body("pnpm", v("9.1.0")),
              R"({"package":{"ecosystem":"npm","name":"pnpm"},"version":"9.1.0"})");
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
    vuln.severity = {{"Ubuntu", "high"}, {"CVSS_V3", "CVSS:3.1/AV:N"}, {"CVSS_V4", "CVSS:4.0"}};
    // Events without "fixed" (introduced, last_affected) add nothing.
    vuln.affected = {OsvAffected{{range({std::nullopt, "9.1.4"}), range({"9.0.9"})}},
                     OsvAffected{{range({"9.1.4"})}}};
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
    const Advisory advisory = advisory_from_osv(vuln, RuntimeKind::yarn, v("1.22.19"));
    EXPECT_TRUE(advisory.cves.empty());
    EXPECT_EQ(advisory.summary, "Summary wins");
    EXPECT_EQ(advisory.severity, Severity::unknown);
    EXPECT_EQ(advisory.cvss_vector, std::nullopt);
    EXPECT_EQ(advisory.vulnerable, "=1.22.19");
    EXPECT_EQ(advisory.patched, "");

    vuln.summary.reset();
    vuln.details.reset();
    EXPECT_EQ(advisory_from_osv(vuln, RuntimeKind::yarn, v("1.22.19")).summary,
              "no description published");
}

}  // namespace
}  // namespace zavlin
