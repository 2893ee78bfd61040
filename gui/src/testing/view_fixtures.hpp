#pragma once
// Homes and feeds for the display tests of the page's views: installed versions of node, and the
// security feeds a fixture server hands the app under ZAVLIN_SERVICE_BASE.

#include <filesystem>
#include <string>
#include <vector>

#include "testing/fixture_server.hpp"

namespace zavlin::test_support {

// How long ago node 16's security support ended in the served schedule.
inline constexpr int k_node16_ended_days_ago = 30;

// Serves the end-of-life and Node advisory feeds: node 22 and node 20 in support until 2099,
// node 16 out of support since k_node16_ended_days_ago days before today; one high advisory for
// node 22 below 22.11.1, fixed in 22.11.1; no schedules for bun and deno, and no
// OSV advisories for pnpm and yarn.
void serve_security_feeds(FixtureServer& server);

// Installs each of `versions` of node into `home` (with its metadata) and makes
// `default_version` the global default.
void install_nodes(const std::filesystem::path& home, const std::vector<std::string>& versions,
                   const std::string& default_version);

// The UTC date `days` before today as YYYY-MM-DD.
std::string days_ago(int days);

}  // namespace zavlin::test_support
