#pragma once
// Refreshing the security cache from the three public feeds: the end-of-life service (node, bun,
// deno), the Node.js security working group's index, and one OSV query per installed pnpm or
// yarn version.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "error/core_error.hpp"
#include "http/agent.hpp"
#include "http/endpoints.hpp"
#include "security/installed_pair.hpp"
#include "security/security_data.hpp"
#include "util/time.hpp"

namespace zavlin {

// Where the feeds are and what the refresh depends on besides the network.
struct SecurityFeedOptions {
    ServiceEndpoints endpoints;  // the eol, raw and osv bases are used
    std::string platform;        // the build's platform name: which Node index entries apply
    Clock clock;                 // the time written to fetched-at
};

// The host of an address ("endoflife.date" for "https://endoflife.date/api"), without port.
std::string url_host(std::string_view url);

// Fetches every feed, then rewrites eol.json, advisories.json and fetched-at in <home>/security.
// Only the pnpm and yarn entries of `installed` are queried, in list order. The first failure
// ends the refresh with its error (CoreError::Io, Http, HttpStatus or Json) and the cache as it
// was. On success: the new data with fetched_at as written, age zero, not stale.
Result<SecurityData> refresh_security_data(const std::filesystem::path& home,
                                           const HttpAgent& agent,
                                           std::span<const InstalledPair> installed,
                                           const SecurityFeedOptions& options);

}  // namespace zavlin
