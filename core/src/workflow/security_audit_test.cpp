/*
 * Tests run_security_audit against a local fixture server that answers the feed routes, counting
 * its requests to tell a cached audit from a refreshed one. The fixture installs node 16.20.2 and
 * registers one project, app, whose .nvmrc asks for exactly that version. Each test writes a cache
 * of chosen age, or none, before auditing.
 */
#include "workflow/security_audit.hpp"

#include <gtest/gtest.h>

#include "model/home.hpp"
#include "security/cache.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/fixture_server.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// June 1, 2024 is after node 16's end of life (May 25) in both the served feed and the written
// cache, so 16.20.2 is unsupported on this day.
const CalendarDate k_today = *parse_iso_date("2024-06-01");

constexpr std::string_view k_node_eol = R"([
  {"cycle": "22", "support": "2025-10-21", "eol": "2027-04-30", "lts": "2024-10-29",
   "latest": "22.11.0"},
  {"cycle": "16", "support": "2023-10-18", "eol": "2024-05-25", "lts": "2021-10-26"}
])";
// The one advisory covers 16.20.2 (below 16.20.3), and its patched range yields the recommended
// install of 16.20.3.
constexpr std::string_view k_node_index = R"({
  "7": {"cve": ["CVE-2024-7"], "vulnerable": "<16.20.3", "patched": ">=16.20.3",
        "description": "Request smuggling", "severity": "high"}
})";

class SecurityAudit : public ::testing::Test {
protected:
    SecurityAudit() {
        test_support::add_installed(home(), RuntimeKind::node, "16.20.2");
        test_support::register_projects(
            home(), {test_support::project_at(m_tmp / "dev", "app", {{".nvmrc", "16.20.2\n"}},
                                              "2024-05-30")});
    }

    fs::path home() const { return m_tmp / "zavlin"; }

    // Bun and deno have empty schedules, and the OSV query answers with no vulnerabilities.
    void serve_feeds() {
        m_server.route("/eol/api/nodejs.json", FixtureResponse::ok(std::string(k_node_eol)));
        m_server.route("/eol/api/bun.json", FixtureResponse::ok("[]"));
        m_server.route("/eol/api/deno.json", FixtureResponse::ok("[]"));
        m_server.route("/raw/nodejs/security-wg/main/vuln/core/index.json",
                       FixtureResponse::ok(std::string(k_node_index)));
        m_server.route("/osv/v1/query", FixtureResponse::ok("{}"));
    }

    // A cache holding only the end of node 16, written `age` ago.
    void cache_aged(std::chrono::seconds age) {
        test_support::write_cache_aged(
            home(), {{RuntimeKind::node, Schedule{{test_support::line("16", "2024-05-25")}}}}, {},
            age);
    }

    // Audits with a 90-day window before k_today, against the fixture server.
    Result<AuditOutcome> audit(AuditRefresh refresh = AuditRefresh::when_stale) {
        const CoreContext context =
            test_support::context_for(home(), m_tmp.path(), m_server.base_url());
        return run_security_audit(context, 90, k_today, refresh);
    }

    std::size_t feed_requests() const { return m_server.requests().size(); }

    test_support::TempDir m_tmp;
    FixtureServer m_server;
};

TEST_F(SecurityAudit, FreshCacheIsUsedWithoutTheNetwork) {
    // An hour-old cache is fresh: no request, and the report rests on the cached end-of-life line
    // only, so the finding is unsupported rather than vulnerable.
    cache_aged(3600s);
    const auto outcome = audit();
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(feed_requests(), 0u);
    EXPECT_FALSE(outcome->data.stale);
    EXPECT_EQ(outcome->report.data_age, "1 hours ago");
    ASSERT_EQ(outcome->report.findings.size(), 1u);
    const Finding& finding = outcome->report.findings[0];
    EXPECT_EQ(finding.priority, FindingPriority::active_and_unsupported);
    EXPECT_TRUE(finding.installed);
    EXPECT_EQ(finding.projects.at(0).name, "app");
    EXPECT_EQ(outcome->report.projects_examined, 1u);
}

TEST_F(SecurityAudit, StaleOrForcedRefreshFetchesAndReplacesTheCache) {
    struct Case {
        std::chrono::seconds age;
        AuditRefresh refresh;
    };
    // 86401 seconds is one second over a day, old enough for when_stale to refresh; a minute-old
    // cache is refreshed only under always.
    const Case cases[] = {{86401s, AuditRefresh::when_stale}, {60s, AuditRefresh::always}};
    for (const Case& c : cases) {
        cache_aged(c.age);
        serve_feeds();
        const std::size_t before = feed_requests();
        const auto outcome = audit(c.refresh);
        ASSERT_TRUE(outcome) << outcome.error().message();
        EXPECT_EQ(feed_requests() - before, 4u);  // three end-of-life documents and the index
        EXPECT_FALSE(outcome->data.stale);
        EXPECT_FALSE(outcome->data.data_error);
        EXPECT_EQ(outcome->report.data_age, "just now");
        ASSERT_EQ(outcome->report.findings.size(), 1u);
        const Finding& finding = outcome->report.findings[0];
        // Once the advisory is loaded, vulnerable outranks unsupported, and the fix comes from the
        // advisory's patched range.
        EXPECT_EQ(finding.priority, FindingPriority::active_and_vulnerable);
        EXPECT_EQ(finding.recommendation, "zv install node@16.20.3");
        const auto reloaded = load_security_data(home());
        ASSERT_TRUE(reloaded);
        EXPECT_EQ(reloaded->advisories.size(), 1u);
    }
}

TEST_F(SecurityAudit, FailedRefreshKeepsTheCacheAndCarriesTheError) {
    // Two days old, so stale and refreshed; only the node feed is given a route, and it answers
    // 500.
    cache_aged(2 * 86400s);
    m_server.route("/eol/api/nodejs.json", FixtureResponse::status_only(500));
    const auto outcome = audit();
    ASSERT_TRUE(outcome) << outcome.error().message();
    const std::string expected =
        CoreError(CoreError::HttpStatus{m_server.url("/eol/api/nodejs.json"), 500}).message();
    EXPECT_EQ(outcome->data.data_error, expected);
    EXPECT_EQ(outcome->report.data_error, expected);
    EXPECT_TRUE(outcome->data.stale);
    EXPECT_EQ(outcome->report.data_age, "2 days ago");
    // The report comes from the cache: node 16 ended, no advisories.
    ASSERT_EQ(outcome->report.findings.size(), 1u);
    EXPECT_TRUE(outcome->report.findings[0].risk.advisories.empty());
    const auto reloaded = load_security_data(home());
    ASSERT_TRUE(reloaded);
    // The cache still holds its single node line, not the two cycles in the feed, so a failed
    // refresh writes nothing.
    EXPECT_EQ(reloaded->eol.at(RuntimeKind::node).cycles.size(), 1u);
}

TEST_F(SecurityAudit, NoCacheAndNoNetwork) {
    // Connections to this address are refused, so the refresh fails with a network error and there
    // is no cache to fall back on.
    const RefusingAddress nowhere;
    const CoreContext context = test_support::context_for(home(), m_tmp.path(), nowhere.url(""));
    const auto outcome = run_security_audit(context, 90, k_today, AuditRefresh::when_stale);
    ASSERT_TRUE(outcome) << outcome.error().message();
    ASSERT_TRUE(outcome->report.data_error);
    EXPECT_EQ(outcome->report.data_error->rfind(
                  "network error while fetching " + nowhere.url("/eol/api/nodejs.json") + ": ", 0),
              0u);
    // Without any cache the data has no age, and no finding can be made.
    EXPECT_EQ(outcome->report.data_age, "never");
    EXPECT_TRUE(outcome->report.findings.empty());
    EXPECT_TRUE(outcome->data.advisories.empty());
}

TEST_F(SecurityAudit, InstalledPackageManagersAreQueried) {
    // A pnpm install adds one OSV query; with no cache written, the audit refreshes.
    test_support::add_installed(home(), RuntimeKind::pnpm, "9.1.0");
    serve_feeds();
    m_server.route("/osv/v1/query", FixtureResponse::ok(R"({"vulns": [{"id": "GHSA-x",
        "affected": [{"ranges": [{"events": [{"fixed": "9.1.4"}]}]}],
        "database_specific": {"severity": "CRITICAL"}}]})"));
    const auto outcome = audit();
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(m_server.request_count("/osv/v1/query"), 1u);
    const auto& findings = outcome->report.findings;
    // Node's finding comes first and pnpm's second; the critical OSV severity gives
    // critical_anywhere, and its fixed event gives the recommended version.
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[1].kind, RuntimeKind::pnpm);
    EXPECT_EQ(findings[1].priority, FindingPriority::critical_anywhere);
    EXPECT_EQ(findings[1].recommendation, "zv install pnpm@9.1.4");
}

TEST_F(SecurityAudit, UnreadableRegistryFailsTheAudit) {
    // A fresh cache needs no network, so the failure can only come from the unreadable registry.
    cache_aged(60s);
    test_support::write_text(registry_path(home()), "{not json");
    const auto outcome = audit();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message().rfind("could not parse ", 0), 0u);
}

}  // namespace
}  // namespace zavlin
