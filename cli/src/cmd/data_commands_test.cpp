// `zavlin ls`, `ls-remote`, `projects`, `audit` and `dashboard` run as a child process with a
// home folder of their own, against feeds served from this process.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/config.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/fixture_server.hpp"
#include "testing/test_home.hpp"
#include "util/time.hpp"

namespace zavlin {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using testing::ChildRun;

// End-of-life data that holds whatever the day: node 16 long ended, node 22 current.
constexpr std::string_view k_node_eol = R"([
  {"cycle": "22", "support": "2098-10-21", "eol": "2099-04-30", "lts": "2024-10-29",
   "latest": "22.11.0"},
  {"cycle": "16", "support": "2020-10-18", "eol": "2020-09-11", "lts": "2021-10-26"}
])";
// One node advisory with a CVSS score of 7.5. Its vulnerable range "<22.11.1" covers the installed
// 22.11.0, so the audit reports a high finding and suggests installing 22.11.1.
constexpr std::string_view k_node_index = R"({
  "3": {"cve": ["CVE-2024-3"], "vulnerable": "<22.11.1", "patched": ">=22.11.1",
        "description": "Path traversal", "cvss_score": 7.5,
        "ref": "https://example.invalid/CVE-2024-3"}
})";

// Each test gets its own TestHome and a FixtureServer in this process. The child zavlin is pointed
// at that server, so no real network or user files are touched.
class DataCommands : public ::testing::Test {
protected:
    DataCommands() {
        m_machine.set_zavlin_home(m_machine.user() / "zavlin");
        m_machine.shell = "/bin/zsh";
    }

    fs::path home() const { return m_machine.home(); }
    std::string today() const { return format_iso_date(today_utc()); }

    // Runs `zavlin words...` in the user's folder with this test's home and services only.
    testing::ChildRun zavlin(std::vector<std::string> words) {
        // The base URL is copied at every run, so a test can send later runs elsewhere just by
        // changing m_service_base between calls.
        m_machine.service_base = m_service_base;
        return m_machine.zavlin(words);
    }

    // Four routes: the three end-of-life feeds (bun and deno answer empty lists) and node's
    // advisory index. That is why one fetch of the security data counts as four requests.
    void serve_security_feeds() {
        m_server.route("/eol/api/nodejs.json", FixtureResponse::ok(std::string(k_node_eol)));
        m_server.route("/eol/api/bun.json", FixtureResponse::ok("[]"));
        m_server.route("/eol/api/deno.json", FixtureResponse::ok("[]"));
        m_server.route("/raw/nodejs/security-wg/main/vuln/core/index.json",
                       FixtureResponse::ok(std::string(k_node_index)));
    }

    // node 22.11.0 (the default) used by an active project, node 16.20.2 unused.
    void install_two_nodes() {
        // The metadata records the LTS codename "jod", which ls shows as "LTS jod". 16.20.2 gets
        // none. The default in config is what gives 22.11.0 its "*". The one project declares "22"
        // in .nvmrc and carries today's date, so it counts as active.
        testing::add_installed(
            home(), RuntimeKind::node, "22.11.0",
            testing::metadata_of(RuntimeKind::node, "22.11.0", Arch::arm64, false, "jod"));
        testing::add_installed(home(), RuntimeKind::node, "16.20.2");
        Config config;
        config.defaults[RuntimeKind::node] = "22.11.0";
        ASSERT_TRUE(save_config(home(), config));
        testing::register_projects(home(), {testing::project_at(m_machine.user() / "dev", "web",
                                                                {{".nvmrc", "22"}}, today())});
    }

    // Counts every request whose path does not start with "/node/". That separates the security
    // feeds from the release index fetched by ls-remote.
    std::size_t security_requests() const {
        std::size_t count = 0;
        for (const auto& request : m_server.requests())
            if (!request.path.starts_with("/node/")) ++count;
        return count;
    }

    testing::TestHome m_machine;
    FixtureServer m_server;
    // Declared after m_server, so the server already exists when its base URL is read.
    std::string m_service_base = m_server.base_url();
};

TEST_F(DataCommands, LsReadsTheCacheHoweverOld) {
    install_two_nodes();
    testing::write_cache_aged(
        home(), {{RuntimeKind::node, Schedule{{testing::line("16", "2020-09-11")}}}}, {}, 864000s);
    ProjectRecord stored =
        testing::project_at(m_machine.user() / "dev", "web", {{".nvmrc", "22"}}, today());
    ProjectRuntime node;
    node.kind = RuntimeKind::node;
    node.declared = "22";
    node.resolved = *parse_version("22.11.0");
    stored.runtimes = {node};
    // Registers the project again with 22.11.0 as its resolved runtime, which is what lets ls
    // count one project on that version.
    testing::register_projects(home(), {stored});

    const ChildRun ls = zavlin({"ls"});
    EXPECT_EQ(ls.status, 0) << ls.err;
    EXPECT_EQ(ls.out.rfind("node\n     version  size", 0), 0u) << ls.out;
    EXPECT_NE(ls.out.find("  *  22.11.0  "), std::string::npos) << ls.out;
    EXPECT_NE(ls.out.find("1 projects  LTS jod\n"), std::string::npos) << ls.out;
    EXPECT_NE(ls.out.find("     16.20.2  "), std::string::npos) << ls.out;
    EXPECT_NE(ls.out.find("  eol      unused\n"), std::string::npos) << ls.out;
    EXPECT_TRUE(ls.out.ends_with("* = global default\n"));

    const ChildRun json = zavlin({"ls", "--json"});
    EXPECT_EQ(json.status, 0);
    const auto parsed = nlohmann::ordered_json::parse(json.out);
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[1]["support"], "eol");
    // The key order is fixed. size_bytes is taken from the output itself, because it depends on
    // the file system.
    EXPECT_EQ(
        parsed[1].dump(),
        fmt::format(
            R"({{"runtime":"node","version":"16.20.2","path":"{}","size_bytes":{},"rosetta":false,"is_default":false,"used_by":0,"support":"eol","severity":"unknown"}})",
            (home() / "runtimes/node/16.20.2").string(),
            parsed[1]["size_bytes"].get<std::uint64_t>()));
    EXPECT_TRUE(json.out.ends_with("}\n]\n"));

    const ChildRun unused = zavlin({"ls", "--unused"});
    EXPECT_EQ(unused.status, 0);
    // --unused switches to a single table with a runtime column and a count of versions that no
    // project uses.
    EXPECT_EQ(unused.out.rfind("runtime  version  size", 0), 0u) << unused.out;
    EXPECT_NE(unused.out.find("\n1 version(s) no registered project resolves to"),
              std::string::npos);

    EXPECT_EQ(security_requests(), 0u);  // listings never refresh security data
}

TEST_F(DataCommands, LsRemoteListsTheNewestReleases) {
    std::string index = "[";
    // Builds 25 releases: majors 24 down to 20, each with minors 4 down to 0. The date month is
    // minor + 1, so every x.4.0 is dated 2024-05-01. Even majors get lts "Even", odd ones false. A
    // trailing 25.0.0-rc.1 is not counted in the "of 25".
    for (int major = 24; major >= 20; --major)
        for (int minor = 4; minor >= 0; --minor)
            index += fmt::format(
                R"({{"version":"v{}.{}.0","date":"2024-0{}-01","files":[],"lts":{},"security":false}},)",
                major, minor, minor + 1, major % 2 == 0 ? "\"Even\"" : "false");
    index +=
        R"({"version":"v25.0.0-rc.1","date":"2024-10-01","files":[],"lts":false,"security":false}])";
    m_server.route("/node/index.json", FixtureResponse::ok(index));
    testing::add_installed(home(), RuntimeKind::node, "22.4.0");

    const ChildRun listing = zavlin({"ls-remote", "node"});
    EXPECT_EQ(listing.status, 0) << listing.err;
    // The newest release comes first. The default limit shows 20 of the 25.
    EXPECT_EQ(listing.out.rfind("   version  released    lts       support\n"
                                "   24.4.0   2024-05-01  LTS Even\n",
                                0),
              0u)
        << listing.out;
    EXPECT_NE(listing.out.find("\u2713  22.4.0   2024-05-01  LTS Even\n"), std::string::npos);
    EXPECT_TRUE(listing.out.ends_with(
        "\u2713 = installed\nshowing 20 of 25 releases. Lines: 24.x, 23.x, 22.x, 21.x, 20.x\n"
        "  One line in full: zv ls-remote node --line 20.x\n"))
        << listing.out;

    // A runtime name with spaces and different case is still accepted. The 21.x line holds five
    // releases. Odd majors have lts false, and with no end-of-life feed served their support is
    // "unknown".
    const ChildRun line = zavlin({"ls-remote", " NodeJS ", "--line", "21.x", "--json"});
    EXPECT_EQ(line.status, 0) << line.err;
    const auto parsed = nlohmann::ordered_json::parse(line.out);
    ASSERT_EQ(parsed.size(), 5u);
    EXPECT_EQ(
        parsed[0].dump(),
        R"({"version":"21.4.0","date":"2024-05-01","security":false,"installed":false,"line":"21.x","support":"unknown","eol":false})");

    // "99" is taken as the 99.x line. Across the three runs the index is requested only once.
    const ChildRun none = zavlin({"ls-remote", "node", "--line", "99"});
    EXPECT_EQ(none.out, "no node releases in the 99.x line\n");
    EXPECT_EQ(m_server.request_count("/node/index.json"), 1u);  // cached for an hour

    const ChildRun unknown = zavlin({"ls-remote", "ruby"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err,
              "error: unknown runtime `ruby` (expected one of: node, bun, deno, pnpm, yarn)\n");
    // --all together with --limit is an argument error (status 2), while --all alone succeeds.
    EXPECT_EQ(zavlin({"ls-remote", "node", "--all", "--limit", "5"}).status, 2);
    EXPECT_EQ(zavlin({"ls-remote", "node", "--all"}).status, 0);
}

TEST_F(DataCommands, AuditFetchesOnceThenUsesTheCache) {
    install_two_nodes();
    serve_security_feeds();

    const ChildRun human = zavlin({"audit"});
    EXPECT_EQ(human.status, 0) << human.err;
    // The first audit fetches all four feeds.
    EXPECT_EQ(security_requests(), 4u);
    EXPECT_EQ(human.out.rfind("zavlin audit\n1 projects, 2 runtime versions examined \u00b7 data "
                              "fetched just now\n\n"
                              "active project, known vulnerability\n"
                              "  node 22.11.0    current high\n"
                              "      high CVE-2024-3 Path traversal\n"
                              "      https://example.invalid/CVE-2024-3\n"
                              "      web ",
                              0),
              0u)
        << human.out;
    EXPECT_NE(human.out.find("      1 of 1 worked on in the last 90 days\n"
                             "      \u2192 zv install node@22.11.1\n\n"
                             "1 informational finding(s) hidden"),
              std::string::npos)
        << human.out;

    struct Case {
        std::vector<std::string> words;
        int status;
    };
    // The only active finding is high, so thresholds of high, low and eol fail while critical does
    // not. With no --fail-on the audit exits 0. "Eol" is not an exact match, so it is an argument
    // error.
    const Case cases[] = {
        {{"audit", "--fail-on", "high"}, 1},
        {{"audit", "--fail-on", "critical"}, 0},
        {{"audit", "--fail-on", "eol"}, 1},
        {{"audit", "--json", "--fail-on", "low"}, 1},
        {{"audit", "--json"}, 0},
        {{"audit", "--all"}, 0},
        {{"audit", "--fail-on", "Eol"}, 2},
    };
    for (const Case& c : cases) {
        const ChildRun run = zavlin(c.words);
        EXPECT_EQ(run.status, c.status) << fmt::format("{}", fmt::join(c.words, " "));
    }
    EXPECT_EQ(security_requests(), 4u);  // the cache is fresh now

    const auto report = nlohmann::ordered_json::parse(zavlin({"audit", "--json"}).out);
    EXPECT_EQ(report["findings"][0]["risk"]["advisories"][0]["cvss_score"].dump(), "7.5");
    // Node 16.20.2 is used by no project and appears as the dormant second finding.
    EXPECT_EQ(report["findings"][1]["priority"], "dormant");
    EXPECT_EQ(report["data_age"], "just now");
    EXPECT_FALSE(report.contains("data_error"));

    // --all shows the informational finding that is hidden by default.
    EXPECT_NE(zavlin({"audit", "--all"})
                  .out.find("dormant project on an old runtime\n"
                            "  node 16.20.2    EOL "),
              std::string::npos);

    const ChildRun forced = zavlin({"audit", "--refresh"});
    EXPECT_EQ(forced.status, 0);
    // --refresh fetches all four feeds again even though the cache is fresh: 4 + 4 = 8.
    EXPECT_EQ(security_requests(), 8u);
}

TEST_F(DataCommands, AuditOfflineUsesTheCacheOrSaysThereIsNone) {
    install_two_nodes();
    const RefusingAddress nowhere;
    // A refusing address makes every fetch fail with a network error while nothing is cached.
    m_service_base = nowhere.url("");

    // Nothing cached: the human report fails, the JSON form fails only when gated.
    const ChildRun human = zavlin({"audit"});
    EXPECT_EQ(human.status, 1);
    EXPECT_EQ(human.out.rfind("warning: no security data available yet, and it could not be "
                              "fetched.\n  network error while fetching ",
                              0),
              0u)
        << human.out;
    EXPECT_TRUE(human.out.ends_with("\n  Connect to the network and run `zv audit --refresh`.\n"));

    // From here on the services answer 404 at once (no retries to wait for).
    m_service_base = m_server.base_url();
    // No feeds are routed, so the server answers 404. With no data, the JSON report still exits 0
    // with no findings, unless a --fail-on level is given.
    const ChildRun json = zavlin({"audit", "--json"});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(nlohmann::ordered_json::parse(json.out)["findings"].size(), 0u);
    EXPECT_EQ(zavlin({"audit", "--json", "--fail-on", "critical"}).status, 1);

    // A stale cache: used, with a warning.
    testing::write_cache_aged(
        home(), {{RuntimeKind::node, Schedule{{testing::line("16", "2020-09-11")}}}}, {}, 172800s);
    const ChildRun cached = zavlin({"audit", "--fail-on", "eol"});
    EXPECT_EQ(cached.status, 1);  // node 16 ended, even though the finding is hidden
    EXPECT_NE(cached.out.find("data fetched 2 days ago\nwarning: using cached data: unexpected "
                              "response from " +
                              m_server.url("/eol/api/nodejs.json") + ": HTTP 404\n"),
              std::string::npos)
        << cached.out;
    EXPECT_NE(cached.out.find("1 informational finding(s) hidden"), std::string::npos);
    EXPECT_EQ(zavlin({"audit", "--fail-on", "low"}).status, 0);
}

TEST_F(DataCommands, DashboardAndProjects) {
    // An empty home still gives a full view: needs_scan is set, five runtime families are listed,
    // and data_error is present since no security data exists. "projects" is the first key.
    const ChildRun empty = zavlin({"dashboard"});
    EXPECT_EQ(empty.status, 0) << empty.err;
    const auto view = nlohmann::ordered_json::parse(empty.out);
    EXPECT_TRUE(view["needs_scan"].get<bool>());
    EXPECT_EQ(view["families"].size(), 5u);
    EXPECT_EQ(view.begin().key(), "projects");
    EXPECT_TRUE(view.contains("data_error"));
    EXPECT_TRUE(empty.out.ends_with("}\n"));

    EXPECT_EQ(zavlin({"projects"}).out, "Nothing registered yet. Run `zv scan ~/dev`.\n");
    EXPECT_EQ(zavlin({"projects", "--json"}).out, "[]\n");

    install_two_nodes();
    testing::write_cache_aged(
        home(), {{RuntimeKind::node, Schedule{{testing::line("22", "2099-04-30", "2098-10-21")}}}},
        {}, 60s);
    const ChildRun projects = zavlin({"projects"});
    EXPECT_EQ(projects.status, 0) << projects.err;
    // "0d" follows from the project being registered with today's date as its last commit.
    EXPECT_EQ(projects.out, fmt::format("project  node     source  last commit  path\n"
                                        "web      22.11.0  .nvmrc  0d           {}\n"
                                        "\n1 registered \u00b7 1 active in the last 90 days\n",
                                        (m_machine.user() / "dev/web").string()));
    const auto listed = nlohmann::ordered_json::parse(zavlin({"projects", "--json"}).out);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(
        listed[0]["runtimes"][0].dump(),
        fmt::format(
            R"({{"runtime":"node","declared":"22","resolved":"22.11.0","source":"{}","source_kind":".nvmrc","satisfied":true,"inherited":false,"support":"current","severity":"unknown"}})",
            (m_machine.user() / "dev/web/.nvmrc").string()));
    EXPECT_EQ(listed[0]["risk"], "ok");

    const auto dashboard = nlohmann::ordered_json::parse(zavlin({"dashboard"}).out);
    EXPECT_EQ(dashboard["projects"], 1);
    EXPECT_EQ(dashboard["active_projects"], 1);
    // The node family counts both installed versions and names the configured default.
    EXPECT_EQ(dashboard["families"][0].dump(),
              R"({"runtime":"node","installed":2,"default":"22.11.0"})");
    EXPECT_FALSE(dashboard.contains("data_error"));
}

}  // namespace
}  // namespace zavlin
