// The views the page reads: dashboard, projects, runtimes, unused_runtimes, remote_versions and
// audit, against a temporary home and a loopback server for the release and security feeds.

#include "commands/bodies/report_commands.hpp"

#include <gtest/gtest.h>

#include "commands/testing/command_fixture.hpp"
#include "model/config.hpp"
#include "model/installed.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/fixture_server.hpp"
#include "testing/release_fixtures.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin::gui {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using zavlin::test_support::add_installed;
using zavlin::test_support::metadata_of;

// Security feeds in which node 18 ended long ago and node 18.20.4 has one high advisory.
void route_security_feeds(FixtureServer& server) {
    // The node cycle 18 ended in 2020, so an installed 18.x is end of life; cycle 22 has dates far
    // in the future and stays current.
    server.route("/eol/api/nodejs.json",
                 FixtureResponse::ok(R"([{"cycle": "18", "support": "2019-10-18",
                                          "eol": "2020-04-30", "latest": "18.20.8"},
                                         {"cycle": "22", "support": "2099-10-21",
                                          "eol": "2099-04-30", "latest": "22.11.0"}])"));
    // Bun and Deno have empty cycle lists, so only node can give findings.
    server.route("/eol/api/bun.json", FixtureResponse::ok("[]"));
    server.route("/eol/api/deno.json", FixtureResponse::ok("[]"));
    // One advisory covers versions below 18.20.5, so the installed 18.20.4 matches it, and its
    // patched range gives 18.20.5 as the version to install.
    server.route("/raw/nodejs/security-wg/main/vuln/core/index.json",
                 FixtureResponse::ok(R"({"1": {"cve": ["CVE-2024-1"], "vulnerable": "<18.20.5",
                                               "patched": ">=18.20.5", "description": "Bad",
                                               "severity": "high"}})"));
    // An empty OSV answer adds no advisories beyond the node index.
    server.route("/osv/v1/query", FixtureResponse::ok("{}"));
}

class ReportCommands : public test_support::CommandFixture {
protected:
    // A project folder below the user's home, registered, last committed on `commit_date`.
    void register_project(const std::string& name, const std::string& nvmrc,
                          const std::string& commit_date) {
        // The project folder is user()/dev/<name> holding one .nvmrc, and it is written into the
        // registry of home().
        zavlin::test_support::register_projects(
            home(), {zavlin::test_support::project_at(user() / "dev", name, {{".nvmrc", nvmrc}},
                                                      commit_date)});
    }
};

TEST_F(ReportCommands, AnEmptyHomeGivesEmptyViews) {
    // The security data starts fresh, so these commands need no server and report their data age
    // as "just now".
    fresh_security_cache();
    // With nothing installed every count is zero and the timeline is empty, while families still
    // lists every runtime in a fixed order with installed 0.
    EXPECT_EQ(value_of("dashboard").dump(),
              R"({"projects":0,"active_projects":0,"projects_at_risk":0,"versions_at_risk":0,)"
              R"("critical":0,"high":0,"eol_versions":0,"timeline":[],"families":[)"
              R"({"runtime":"node","installed":0},{"runtime":"bun","installed":0},)"
              R"({"runtime":"deno","installed":0},{"runtime":"pnpm","installed":0},)"
              R"({"runtime":"yarn","installed":0}],"data_age":"just now","needs_scan":true,)"
              R"("shims_installed":false,"configured":false,"stale_cache":false})");
    // With fresh data and nothing registered or installed, the audit examines no projects and no
    // versions.
    EXPECT_EQ(value_of("audit", {{"refresh", false}}).dump(),
              R"({"findings":[],"without_advisory_source":[],"projects_examined":0,)"
              R"("versions_examined":0,"data_age":"just now"})");
    // The list commands answer an empty array, not null or an object.
    for (const char* name : {"projects", "runtimes", "unused_runtimes"})
        EXPECT_EQ(value_of(name), ordered_json::array()) << name;
}

// The desktop dashboard counts the projects of dormant findings too, and its stale_cache is the
// security data's: stale and not refreshable.
TEST_F(ReportCommands, DashboardAndAuditFollowTheSecurityFeeds) {
    FixtureServer server;
    route_security_feeds(server);
    // The fixture's feed requests now go to the loopback server.
    serve_from(server.base_url());
    add_installed(home(), RuntimeKind::node, "18.20.4");
    // The .nvmrc "18" resolves to the installed 18.20.4, and a last commit in 2020 leaves the
    // project inactive, which is why the finding is dormant and active_projects is 0.
    register_project("old-app", "18\n", "2020-01-01");

    const ordered_json audit = value_of("audit", {{"refresh", true}});
    ASSERT_EQ(audit["findings"].size(), 1u) << audit.dump();
    const ordered_json& finding = audit["findings"][0];
    EXPECT_EQ(finding["priority"], "dormant");
    EXPECT_EQ(finding["version"], "18.20.4");
    EXPECT_EQ(finding["support"]["state"], "eol");
    EXPECT_EQ(finding["recommendation"], "zv install node@18.20.5");
    EXPECT_EQ(audit["data_age"], "just now");
    EXPECT_FALSE(audit.contains("data_error"));

    const ordered_json dashboard = value_of("dashboard");
    EXPECT_EQ(dashboard["projects"], 1);
    EXPECT_EQ(dashboard["active_projects"], 0);
    EXPECT_EQ(dashboard["projects_at_risk"], 1);
    EXPECT_EQ(dashboard["versions_at_risk"], 0);
    EXPECT_EQ(dashboard["high"], 1);
    EXPECT_EQ(dashboard["eol_versions"], 1);
    EXPECT_FALSE(dashboard.contains("headline"));
    // days_left is days_since negated: an end of life 1500 days ago gives days_left -1500.
    EXPECT_EQ(dashboard["timeline"].dump(),
              R"([{"runtime":"node","version":"18.20.4","state":"eol","days_left":)" +
                  std::to_string(finding["support"]["days_since"].get<std::int64_t>() * -1) +
                  R"(,"projects":1}])");
    EXPECT_EQ(dashboard["stale_cache"], false);

    // Data two days old that cannot be refreshed: the report rests on it and says so.
    zavlin::test_support::write_cache_aged(home(), {}, {}, std::chrono::hours(50));
    // The feed now fails, so the refresh cannot happen: the dashboard keeps the old data and
    // reports the failing URL and status as data_error.
    server.route("/eol/api/nodejs.json", FixtureResponse::status_only(404));
    const ordered_json stale = value_of("dashboard");
    EXPECT_EQ(stale["data_error"],
              "unexpected response from " + server.url("/eol/api/nodejs.json") + ": HTTP 404");
    EXPECT_EQ(stale["data_age"], "2 days ago");
    EXPECT_EQ(stale["stale_cache"], true);
}

TEST_F(ReportCommands, ProjectsRuntimesAndUnusedVersions) {
    fresh_security_cache();
    // Only 22.11.0 gets metadata (x64, LTS "jod"), so only its row carries arch and lts.
    add_installed(home(), RuntimeKind::node, "22.11.0",
                  metadata_of(RuntimeKind::node, "22.11.0", Arch::x64, false, "jod"), 100);
    add_installed(home(), RuntimeKind::node, "20.18.0");
    Config config;
    // Making 22.11.0 the node default is what sets is_default on its row.
    config.defaults[RuntimeKind::node] = "22.11.0";
    ASSERT_TRUE(save_config(home(), config));
    // The .nvmrc "22" resolves to 22.11.0, the only installed 22.x, so the project is satisfied
    // and its risk is ok.
    register_project("app", "22\n", "2026-12-01");

    const ordered_json projects = value_of("projects");
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0]["name"], "app");
    EXPECT_EQ(projects[0]["runtimes"].dump(),
              R"([{"runtime":"node","declared":"22","resolved":"22.11.0","source":")" +
                  (user() / "dev" / "app" / ".nvmrc").string() +
                  R"(","source_kind":".nvmrc","satisfied":true,"inherited":false,)"
                  R"("support":"current","severity":"unknown"}])");
    EXPECT_EQ(projects[0]["risk"], "ok");

    // The registry as stored counts the use: the registered record declares nothing yet.
    const ordered_json runtimes = value_of("runtimes");
    ASSERT_EQ(runtimes.size(), 2u);
    const fs::path dir = home() / "runtimes" / "node" / "22.11.0";
    EXPECT_EQ(runtimes[0].dump(),
              R"({"runtime":"node","version":"22.11.0","path":")" + dir.string() +
                  R"(","size_bytes":)" + std::to_string(*directory_size(dir)) +
                  R"(,"arch":"x86_64","rosetta":false,"lts":"jod","is_default":true,)"
                  R"("used_by":0,"support":"current","severity":"unknown"})");
    EXPECT_EQ(runtimes[1]["version"], "20.18.0");
    EXPECT_FALSE(runtimes[1].contains("arch"));

    const ordered_json unused = value_of("unused_runtimes");
    // Only 20.18.0 is listed; 22.11.0 is left out even though the runtimes view shows used_by 0
    // for it.
    ASSERT_EQ(unused.size(), 1u);
    EXPECT_EQ(unused[0].dump(), R"({"runtime":"node","version":"20.18.0","size_bytes":0,"path":")" +
                                    (home() / "runtimes" / "node" / "20.18.0").string() + R"("})");
}

TEST_F(ReportCommands, RemoteVersionsComeFromTheReleaseFeed) {
    fresh_security_cache();
    FixtureServer server;
    zavlin::test_support::ReleaseFixtures releases(server);
    releases.add({RuntimeKind::node, "22.11.0", "jod"});
    releases.add({RuntimeKind::node, "20.18.0"});
    // The release candidate is in the feed but absent from the rows below.
    releases.add({RuntimeKind::node, "23.0.0-rc.1"});
    serve_from(server.base_url());
    // Installing 20.18.0 is what sets installed to true on its row.
    add_installed(home(), RuntimeKind::node, "20.18.0");

    // The name is trimmed, lowercased and read as node.
    const ordered_json rows = value_of("remote_versions", {{"runtime", " NodeJS "}});
    // The lts key appears only on a release that has one, and with fresh empty security data every
    // line's support is unknown.
    EXPECT_EQ(rows.dump(),
              R"([{"version":"22.11.0","date":"2024-01-01","lts":"jod","security":false,)"
              R"("installed":false,"line":"22.x","support":"unknown","eol":false},)"
              R"({"version":"20.18.0","date":"2024-01-01","security":false,"installed":true,)"
              R"("line":"20.x","support":"unknown","eol":false}])");
    // The rejected name is shown trimmed and lowercased.
    EXPECT_EQ(error_of("remote_versions", {{"runtime", " NPM "}}),
              "unknown runtime `npm` (expected one of: node, bun, deno, pnpm, yarn)");
}

}  // namespace
}  // namespace zavlin::gui
