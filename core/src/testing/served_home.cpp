/*
 * Sets up a test machine that gets its services from a local FixtureServer and can serve fake
 * security feeds. The constructor points the service base at the server and gives the machine a
 * zavlin home and a shell. serve_security_feeds routes end-of-life and advisory data.
 * install_two_nodes prepares a home in which one node is affected by that data. security_requests
 * then counts the server requests that were not node downloads.
 */
#include "testing/served_home.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "model/config.hpp"
#include "testing/audit_fixtures.hpp"
#include "util/time.hpp"

namespace zavlin::test_support {
namespace {

// Cycle 22 is still supported with latest 22.11.0, whereas cycle 16's end of life has already
// passed, so each cycle lands on a different side of today.
constexpr std::string_view k_node_eol = R"([
  {"cycle": "22", "support": "2098-10-21", "eol": "2099-04-30", "lts": "2024-10-29",
   "latest": "22.11.0"},
  {"cycle": "16", "support": "2020-10-18", "eol": "2020-09-11", "lts": "2021-10-26"}
])";
// A single advisory marks versions below 22.11.1 as vulnerable, which covers the installed
// 22.11.0.
constexpr std::string_view k_node_index = R"({
  "3": {"cve": ["CVE-2024-3"], "vulnerable": "<22.11.1", "patched": ">=22.11.1",
        "description": "Path traversal", "cvss_score": 7.5,
        "ref": "https://example.invalid/CVE-2024-3"}
})";

}  // namespace

ServedHome::ServedHome() {
    service_base = m_server.base_url();
    m_machine.set_zavlin_home(m_machine.user() / "zavlin");
    m_machine.shell = "/bin/zsh";
}

std::string ServedHome::today() const {
    return format_iso_date(today_utc());
}

ChildRun ServedHome::zavlin(std::vector<std::string> words) {
    // The base is copied on every run, so a test can change service_base after construction and
    // the next run uses it.
    m_machine.service_base = service_base;
    return m_machine.zavlin(words);
}

void ServedHome::serve_security_feeds() {
    m_server.route("/eol/api/nodejs.json", FixtureResponse::ok(std::string(k_node_eol)));
    m_server.route("/eol/api/bun.json", FixtureResponse::ok("[]"));
    m_server.route("/eol/api/deno.json", FixtureResponse::ok("[]"));
    m_server.route("/raw/nodejs/security-wg/main/vuln/core/index.json",
                   FixtureResponse::ok(std::string(k_node_index)));
}

// Only 22.11.0 gets metadata and is made the default; a project whose .nvmrc reads "22" resolves
// to it.
void ServedHome::install_two_nodes() {
    add_installed(home(), RuntimeKind::node, "22.11.0",
                  metadata_of(RuntimeKind::node, "22.11.0", Arch::arm64, false, "jod"));
    add_installed(home(), RuntimeKind::node, "16.20.2");
    Config config;
    config.defaults[RuntimeKind::node] = "22.11.0";
    // ASSERT_TRUE here returns only from this function, so the caller continues after a failed
    // save unless it checks for a fatal failure.
    ASSERT_TRUE(save_config(home(), config));
    register_projects(home(), {project_at(user() / "dev", "web", {{".nvmrc", "22"}}, today())});
}

std::size_t ServedHome::security_requests() const {
    std::size_t count = 0;
    for (const auto& request : m_server.requests())
        if (!request.path.starts_with("/node/")) ++count;
    return count;
}

}  // namespace zavlin::test_support
