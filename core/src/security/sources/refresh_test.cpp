/*
 * Tests refresh_security_data against a local fixture server that serves every feed under one
 * base. The eol documents sit under /eol/api, the Node index under /raw, and OSV under /osv. The
 * fixture routes good answers for all feeds; single tests replace one route to change the data or
 * break a feed. Results are checked both as returned and as loaded back from the cache files in a
 * temporary home.
 */
#include "security/sources/refresh.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "model/home.hpp"
#include "security/cache.hpp"
#include "testing/fixture_server.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

// Cycle 21 is a number and several values are booleans; the first test expects them back as the
// texts "21" and "false".
constexpr std::string_view k_node_eol = R"([
  {"cycle": "22", "releaseDate": "2024-04-24", "support": "2025-10-21", "eol": "2027-04-30",
   "lts": "2024-10-29", "latest": "22.11.0"},
  {"cycle": 21, "support": false, "eol": "2024-06-01", "lts": false}
])";
constexpr std::string_view k_bun_eol = R"([{"cycle": "1.1", "eol": false}])";
// On darwin, entry 11 (win32 only) drops out. Entry 10 names "all" and has no CVE, so its id
// becomes "nodejs-sec-10". Entry 2's score 7.0 outranks its "low" text.
constexpr std::string_view k_node_index = R"({
  "2": {"cve": ["CVE-2024-2"], "vulnerable": "<20.11.1", "patched": ">=20.11.1",
        "description": "Second", "cvss_score": 7.0, "severity": "low"},
  "10": {"cve": [], "overview": "Tenth", "affectedEnvironments": ["all"]},
  "11": {"description": "Windows only", "affectedEnvironments": ["win32"]}
})";
// The same answer serves every query, so each pnpm or yarn pair gets one GHSA-p advisory. It
// carries CVE-2024-9 from the aliases, patched ">=9.1.4 || >=8.15.9" from the two fixed events,
// and medium from MODERATE.
constexpr std::string_view k_osv_answer = R"({"vulns": [{
  "id": "GHSA-p", "summary": "pnpm issue", "aliases": ["GHSA-q", "CVE-2024-9"],
  "affected": [{"ranges": [{"events": [{"introduced": "0"}, {"fixed": "9.1.4"}, {"fixed": "8.15.9"}]}]}],
  "database_specific": {"severity": "MODERATE"}
}]})";

class SecurityRefresh : public ::testing::Test {
protected:
    SecurityRefresh() {
        // A no-op pause makes every pause the agent takes return at once, so the tests never wait.
        agent.set_pause([](std::chrono::milliseconds) {});
        // Every feed base points under the fixture server, so all requests reach it.
        options.endpoints = service_endpoints_under(server.base_url());
        options.platform = "darwin";
        // A fixed clock makes fetched-at a known text.
        options.clock = fixed_clock(*parse_rfc3339("2024-06-01T12:00:00Z"));
        route_good_feeds();
    }

    void route_good_feeds() {
        server.route("/eol/api/nodejs.json", FixtureResponse::ok(std::string(k_node_eol)));
        server.route("/eol/api/bun.json", FixtureResponse::ok(std::string(k_bun_eol)));
        server.route("/eol/api/deno.json", FixtureResponse::ok("[]"));
        server.route("/raw/nodejs/security-wg/main/vuln/core/index.json",
                     FixtureResponse::ok(std::string(k_node_index)));
        server.route("/osv/v1/query", FixtureResponse::ok(std::string(k_osv_answer)));
    }

    // Cache files live in the security folder under the temporary home.
    fs::path file(std::string_view name) const { return security_dir(temp.path()) / name; }
    std::string read(std::string_view name) const {
        std::ostringstream out;
        // Reads raw bytes so the comparisons notice any rewrite of a file.
        out << std::ifstream(file(name), std::ios::binary).rdbuf();
        return out.str();
    }
    // The default empty span means no OSV query is sent.
    Result<SecurityData> refresh(std::span<const InstalledPair> installed = {}) {
        return refresh_security_data(temp.path(), agent, installed, options);
    }

    FixtureServer server;
    HttpAgent agent;
    SecurityFeedOptions options;
    test_support::TempDir temp{"zavlin-refresh"};
};

InstalledPair pair(RuntimeKind kind, std::string_view version) {
    return {kind, *parse_version(version)};
}

TEST_F(SecurityRefresh, FetchesEveryFeedAndWritesTheCache) {
    // The node pair is skipped for OSV and the repeated pnpm pair is queried again: three POSTs
    // and three GHSA-p advisories.
    const std::vector<InstalledPair> installed = {
        pair(RuntimeKind::node, "20.11.0"), pair(RuntimeKind::pnpm, "9.1.0"),
        pair(RuntimeKind::yarn, "4.1.0"), pair(RuntimeKind::pnpm, "9.1.0")};
    const auto data = refresh(installed);
    ASSERT_TRUE(data) << data.error().message();

    EXPECT_EQ(data->fetched_at, "2024-06-01T12:00:00Z");
    EXPECT_EQ(data->age, std::chrono::nanoseconds(0));
    EXPECT_FALSE(data->stale);
    EXPECT_FALSE(data->data_error);

    // One schedule each for node, bun and deno; deno's empty array gives no cycles.
    ASSERT_EQ(data->eol.size(), 3u);
    EXPECT_EQ(data->eol.at(RuntimeKind::node).cycles.at(1),
              (Cycle{"21", std::nullopt, "false", "2024-06-01", false, std::nullopt}));
    EXPECT_EQ(data->eol.at(RuntimeKind::bun).cycles.at(0),
              (Cycle{"1.1", std::nullopt, std::nullopt, "false", false, std::nullopt}));
    EXPECT_TRUE(data->eol.at(RuntimeKind::deno).cycles.empty());

    // Index entries in key order ("10" before "2"), then one OSV group per pnpm or yarn entry.
    std::vector<std::string> ids;
    for (const Advisory& advisory : data->advisories) ids.push_back(advisory.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"nodejs-sec-10", "CVE-2024-2", "GHSA-p", "GHSA-p",
                                             "GHSA-p"}));
    // Entry 2's score 7.0 beats its "low" severity text.
    EXPECT_EQ(data->advisories[1].severity, Severity::high);
    // Index 3 is the yarn advisory: the two index entries come first, then pnpm, yarn and pnpm in
    // list order.
    const Advisory& yarn = data->advisories[3];
    EXPECT_EQ(yarn.kind, RuntimeKind::yarn);
    EXPECT_EQ(yarn.cves, std::vector<std::string>{"CVE-2024-9"});
    EXPECT_EQ(yarn.vulnerable, "=4.1.0");
    EXPECT_EQ(yarn.patched, ">=9.1.4 || >=8.15.9");
    EXPECT_EQ(yarn.severity, Severity::medium);
    EXPECT_EQ(yarn.url, "https://osv.dev/vulnerability/GHSA-p");

    // One POST per entry, in list order, byte for byte.
    std::vector<std::string> bodies;
    for (const LoggedRequest& request : server.requests()) {
        if (request.path != "/osv/v1/query") continue;
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        bodies.push_back(request.body);
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{
                          R"({"package":{"ecosystem":"npm","name":"pnpm"},"version":"9.1.0"})",
                          R"({"package":{"ecosystem":"npm","name":"yarn"},"version":"4.1.0"})",
                          R"({"package":{"ecosystem":"npm","name":"pnpm"},"version":"9.1.0"})"}));

    // The cache holds exactly what was returned.
    EXPECT_EQ(read("fetched-at"), "2024-06-01T12:00:00Z");
    // Loading back yields the same schedules and advisories, not stale right after writing.
    const auto loaded = load_security_data(temp.path());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->eol, data->eol);
    EXPECT_EQ(loaded->advisories, data->advisories);
    EXPECT_FALSE(loaded->stale);
}

TEST_F(SecurityRefresh, NoPnpmOrYarnMeansNoOsvQuery) {
    const std::vector<InstalledPair> installed = {pair(RuntimeKind::node, "22.1.0"),
                                                  pair(RuntimeKind::bun, "1.1.8")};
    ASSERT_TRUE(refresh(installed));
    // Node and bun are never queried, so the OSV route sees no request.
    EXPECT_EQ(server.request_count("/osv/v1/query"), 0u);
}

TEST_F(SecurityRefresh, EmptyOsvAnswerAddsNothing) {
    server.route("/osv/v1/query", FixtureResponse::ok("{}"));
    const std::vector<InstalledPair> installed = {pair(RuntimeKind::pnpm, "9.1.0")};
    const auto data = refresh(installed);
    ASSERT_TRUE(data);
    // Only the two darwin-applicable index entries remain.
    EXPECT_EQ(data->advisories.size(), 2u);
}

TEST_F(SecurityRefresh, LinuxBuildsUseLinuxEntries) {
    server.route("/raw/nodejs/security-wg/main/vuln/core/index.json",
                 FixtureResponse::ok(R"({"1": {"affectedEnvironments": ["linux"]},
                                         "2": {"affectedEnvironments": ["darwin"]}})"));
    options.platform = "linux";
    const auto data = refresh();
    ASSERT_TRUE(data);
    // With platform linux, only entry 1 applies; the darwin entry is filtered out.
    ASSERT_EQ(data->advisories.size(), 1u);
    EXPECT_EQ(data->advisories[0].id, "nodejs-sec-1");
}

TEST_F(SecurityRefresh, AnyFailingFeedKeepsThePreviousCache) {
    // The previous cache, as an earlier refresh left it.
    std::map<RuntimeKind, Schedule> old_eol;
    old_eol[RuntimeKind::node].cycles = {
        Cycle{"18", std::nullopt, std::nullopt, std::nullopt, false, std::nullopt}};
    Advisory old_advisory;
    old_advisory.id = "old";
    const std::vector<Advisory> old_advisories = {old_advisory};
    // The previous cache is written directly, with its own fetched-at text.
    ASSERT_TRUE(write_security_cache(temp.path(), old_eol, old_advisories, "2024-01-01T00:00:00Z"));
    // Moving the fetched-at file two days back makes the old data load as stale. Its time stamp
    // also shows whether any refresh rewrote the file.
    const fs::file_time_type old_time = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(file("fetched-at"), old_time);
    const std::string eol_before = read("eol.json");
    const std::string advisories_before = read("advisories.json");

    RefusingAddress refusing;
    const std::string host = "127.0.0.1";
    struct Case {
        std::string name;
        std::string path;  // the route replaced with `response`, or empty
        FixtureResponse response;
        bool refuse_osv;  // OSV unreachable
        std::string message_start;
    };
    const std::string index = "/raw/nodejs/security-wg/main/vuln/core/index.json";
    // Parse failures name the eol host without port, or the feed's fixed name. HTTP status
    // failures name the full URL of the request.
    const Case cases[] = {
        {"eol element without cycle", "/eol/api/bun.json",
         FixtureResponse::ok(R"([{"eol": "2025-01-01"}])"), false,
         "could not parse " + host + " payload: missing field `cycle`"},
        {"eol not json", "/eol/api/deno.json", FixtureResponse::ok("<html>"), false,
         "could not parse " + host + " payload: "},
        {"eol wrong shape", "/eol/api/nodejs.json", FixtureResponse::ok(R"({"cycle": "22"})"),
         false, "could not parse " + host + " payload: "},
        {"eol missing", "/eol/api/deno.json", FixtureResponse::status_only(404), false,
         "unexpected response from " + server.url("/eol/api/deno.json") + ": HTTP 404"},
        {"eol server error", "/eol/api/bun.json", FixtureResponse::status_only(503), false,
         "unexpected response from " + server.url("/eol/api/bun.json") + ": HTTP 503"},
        {"index with text score", index, FixtureResponse::ok(R"({"1": {"cvss_score": "7.5"}})"),
         false, "could not parse Node.js security-wg database: "},
        {"index wrong shape", index, FixtureResponse::ok("[]"), false,
         "could not parse Node.js security-wg database: "},
        {"osv failing", "/osv/v1/query", FixtureResponse::status_only(500), false,
         "unexpected response from " + server.url("/osv/v1/query") + ": HTTP 500"},
        {"osv without id", "/osv/v1/query", FixtureResponse::ok(R"({"vulns": [{}]})"), false,
         "could not parse OSV response: missing field `id`"},
        {"osv not json", "/osv/v1/query", FixtureResponse::ok("oops"), false,
         "could not parse OSV response: "},
        {"osv unreachable", "", FixtureResponse::ok(""), true,
         "network error while fetching " + refusing.url("/osv/v1/query") + ": "},
    };
    const std::vector<InstalledPair> installed = {pair(RuntimeKind::pnpm, "9.1.0")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every feed answers well except the one the case breaks.
        route_good_feeds();
        if (!c.path.empty()) server.route(c.path, c.response);
        options.endpoints = service_endpoints_under(server.base_url());
        if (c.refuse_osv) options.endpoints.osv = refusing.url("/osv");
        const std::size_t osv_before = server.request_count("/osv/v1/query");

        const auto data = refresh(installed);
        ASSERT_FALSE(data);
        EXPECT_TRUE(data.error().message().starts_with(c.message_start)) << data.error().message();
        // Neither file contents, the fetched-at text nor its time stamp may change, because
        // nothing is written until every feed has succeeded.
        EXPECT_EQ(read("eol.json"), eol_before);
        EXPECT_EQ(read("advisories.json"), advisories_before);
        EXPECT_EQ(read("fetched-at"), "2024-01-01T00:00:00Z");
        EXPECT_EQ(fs::last_write_time(file("fetched-at")), old_time);
        if (c.path == "/osv/v1/query") {  // sent once, never retried
            EXPECT_EQ(server.request_count(c.path), osv_before + 1);
        }
    }
    const auto loaded = load_security_data(temp.path());
    ASSERT_TRUE(loaded);
    // After every failed refresh, the cache still loads as the old, now stale data.
    EXPECT_TRUE(loaded->stale);
    EXPECT_EQ(loaded->advisories, old_advisories);
}

TEST_F(SecurityRefresh, SecurityFolderThatCannotBeMade) {
    // A file where the home folder should be.
    const fs::path home = temp.path() / "home";
    // A regular file at the home path makes creating the security folder under it fail.
    std::ofstream(home) << "x";
    const auto data = refresh_security_data(home, agent, {}, options);
    ASSERT_FALSE(data);
    ASSERT_TRUE(data.error().is<CoreError::Io>());
    EXPECT_EQ(data.error().get_if<CoreError::Io>()->path, security_dir(home));
    // The folder is made before any fetch, so the server saw no request.
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST(SecurityRefreshHost, HostOfAddresses) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"https://endoflife.date", "endoflife.date"},
        {"https://endoflife.date/api", "endoflife.date"},
        {"http://127.0.0.1:8080/eol", "127.0.0.1"},
        {"http://user@[::1]:80/x", "[::1]"},
        {"https://example.test?x", "example.test"},
    };
    // Each address loses its scheme, path, query, user part and port. A bracketed host is kept
    // whole.
    for (const auto& [url, host] : cases) EXPECT_EQ(url_host(url), host) << url;
}

}  // namespace
}  // namespace zavlin
