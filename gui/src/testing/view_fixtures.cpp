/*
 * Prepares data that display tests rely on: routes on a FixtureServer answering the runtime
 * schedule and advisory feeds, and installed Node versions with a default in a zavlin home. The
 * end date of node 16 in the schedule is computed from today on each run through days_ago, so it
 * always lies a fixed number of days in the past.
 */
#include "testing/view_fixtures.hpp"

#include <fmt/format.h>

#include <chrono>
#include <stdexcept>
#include <string_view>

#include "model/config.hpp"
#include "model/platform.hpp"
#include "testing/audit_fixtures.hpp"
#include "util/time.hpp"

namespace zavlin::test_support {

namespace {

// Node's schedule; node 16's end of support is filled in relative to today.
constexpr std::string_view k_node_schedule = R"([
  {{"cycle": "22", "support": "2098-10-21", "eol": "2099-04-30", "lts": "2024-10-29",
    "latest": "22.11.0"}},
  {{"cycle": "20", "support": "2098-10-22", "eol": "2099-04-30", "lts": "2023-10-24",
    "latest": "20.10.0"}},
  {{"cycle": "16", "support": "2020-10-18", "eol": "{}", "lts": "2021-10-26",
    "latest": "16.20.2"}}
])";

// One advisory whose vulnerable range covers Node 22 releases below 22.11.1, which includes the
// latest 22 release the schedule lists.
constexpr std::string_view k_node_advisories = R"({
  "3": {"cve": ["CVE-2024-3"], "vulnerable": ">=22.0.0 <22.11.1", "patched": ">=22.11.1",
        "description": "Path traversal", "cvss_score": 7.5,
        "ref": "https://example.invalid/CVE-2024-3"}
})";

}  // namespace

void serve_security_feeds(FixtureServer& server) {
    // The schedule is a fmt format string: its doubled braces turn into single JSON braces and its
    // only {} gets node 16's end date; fmt::runtime skips the compile-time check of that text.
    server.route("/eol/api/nodejs.json",
                 FixtureResponse::ok(fmt::format(fmt::runtime(k_node_schedule),
                                                 days_ago(k_node16_ended_days_ago))));
    // Empty arrays: these runtimes have no schedule entries.
    server.route("/eol/api/bun.json", FixtureResponse::ok("[]"));
    server.route("/eol/api/deno.json", FixtureResponse::ok("[]"));
    server.route("/raw/nodejs/security-wg/main/vuln/core/index.json",
                 FixtureResponse::ok(std::string(k_node_advisories)));
    // The OSV query answers an empty object with an explicit JSON content type.
    server.route("/osv/v1/query", FixtureResponse::ok("{}", "application/json"));
}

void install_nodes(const std::filesystem::path& home, const std::vector<std::string>& versions,
                   const std::string& default_version) {
    // Each version is installed with metadata for the build's own architecture.
    for (const std::string& version : versions)
        add_installed(home, RuntimeKind::node, version,
                      metadata_of(RuntimeKind::node, version, k_build_arch));
    Config config;
    config.defaults[RuntimeKind::node] = default_version;
    // The config saved holds only the node default; a failed save throws with its error message.
    if (auto saved = save_config(home, config); !saved)
        throw std::runtime_error(saved.error().message());
}

std::string days_ago(int days) {
    // For example, days_ago(30) is the ISO date thirty days before today in UTC.
    return format_iso_date(today_utc() - std::chrono::days(days));
}

}  // namespace zavlin::test_support
