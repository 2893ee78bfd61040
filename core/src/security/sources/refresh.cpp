/*
 * Refreshes the on-disk security cache from three feeds: end-of-life schedules, the Node.js index,
 * and one OSV query per installed pnpm or yarn version. refresh_security_data first makes the
 * cache folder. It then calls the fetch helpers in that order, each returning at its first error.
 * Only when all data is held in memory does it write the cache, so a failing feed leaves the files
 * as they were. The advisories vector is shared: the index fills it and the OSV step appends to
 * it.
 */
#include "security/sources/refresh.hpp"

#include <system_error>

#include "error/try.hpp"
#include "http/fetch.hpp"
#include "model/home.hpp"
#include "security/cache.hpp"
#include "security/sources/eol_feed.hpp"
#include "security/sources/node_advisories.hpp"
#include "security/sources/osv.hpp"

namespace zavlin {
namespace {

Result<std::map<RuntimeKind, Schedule>> fetch_eol(const HttpAgent& agent,
                                                  const SecurityFeedOptions& options) {
    // The parse error names only the host, without port, and is built once for every eol document.
    const std::string what = url_host(options.endpoints.eol) + " payload";
    std::map<RuntimeKind, Schedule> eol;
    for (RuntimeKind kind : k_all_kinds) {
        const auto path = eol_document_path(kind);
        if (!path) continue;  // pnpm and yarn have no end-of-life data
        auto text = fetch_text(agent, options.endpoints.eol + std::string(*path));
        // The first failed fetch or parse returns at once, so later kinds are not fetched.
        if (!text) return std::move(text).error();
        auto schedule = parse_eol_document(*text, what);
        if (!schedule) return std::move(schedule).error();
        eol.emplace(kind, std::move(*schedule));
    }
    return eol;
}

Result<std::vector<Advisory>> fetch_node_advisories(const HttpAgent& agent,
                                                    const SecurityFeedOptions& options) {
    auto text = fetch_text(agent, options.endpoints.raw + std::string(k_node_index_path));
    if (!text) return std::move(text).error();
    // Index entries are filtered for this build's platform here, so the cache holds only entries
    // that apply to it.
    return parse_node_index(*text, node_environments_for(options.platform));
}

Result<void> append_osv_advisories(const HttpAgent& agent, const SecurityFeedOptions& options,
                                   std::span<const InstalledPair> installed,
                                   std::vector<Advisory>& advisories) {
    const std::string url = options.endpoints.osv + std::string(k_osv_query_path);
    for (const InstalledPair& pair : installed) {
        const auto package = osv_package_name(pair.kind);
        // A pnpm or yarn version listed twice is queried twice.
        if (!package) continue;
        // A query is sent once: no retry for POST.
        auto text = post_json(agent, url, osv_query_body(*package, pair.version));
        if (!text) return std::move(text).error();
        auto response = parse_osv_response(*text);
        if (!response) return std::move(response).error();
        // Appends after the index entries, one group per pair in list order.
        for (const OsvVuln& vuln : response->vulns)
            advisories.push_back(advisory_from_osv(vuln, pair.kind, pair.version));
    }
    return {};
}

}  // namespace

std::string url_host(std::string_view url) {
    if (const auto scheme = url.find("://"); scheme != std::string_view::npos)
        url.remove_prefix(scheme + 3);
    url = url.substr(0, url.find_first_of("/?#"));
    if (const auto at = url.rfind('@'); at != std::string_view::npos) url.remove_prefix(at + 1);
    // A bracketed host is kept with its brackets, "[::1]", so the colons inside are not taken for
    // a port.
    if (url.starts_with('[')) return std::string(url.substr(0, url.find(']') + 1));
    // Otherwise everything from the first ':' is a port and is dropped.
    return std::string(url.substr(0, url.find(':')));
}

Result<SecurityData> refresh_security_data(const std::filesystem::path& home,
                                           const HttpAgent& agent,
                                           std::span<const InstalledPair> installed,
                                           const SecurityFeedOptions& options) {
    // The cache folder.
    const std::filesystem::path folder = security_dir(home);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The folder comes before any request, so if it cannot be made, no feed is contacted.
    if (error) return io_error_at(folder, IoError{error, {}});

    // Every feed, before anything is written: one failing feed stores nothing.
    auto eol = fetch_eol(agent, options);
    if (!eol) return std::move(eol).error();
    auto advisories = fetch_node_advisories(agent, options);
    if (!advisories) return std::move(advisories).error();
    // OSV runs last, so its POSTs are sent only after both GET feeds have succeeded.
    ZV_TRY(append_osv_advisories(agent, options, installed, *advisories));

    // The time the data was complete, then the three files.
    const std::string fetched_at = format_rfc3339_utc(options.clock()).value_or("");
    ZV_TRY(write_security_cache(home, *eol, *advisories, fetched_at));

    // The data as just written.
    SecurityData data;
    data.advisories = std::move(*advisories);
    data.eol = std::move(*eol);
    data.fetched_at = fetched_at;
    // Age and stale are set directly rather than read back from the files just written.
    data.age = std::chrono::nanoseconds(0);
    data.stale = false;
    return data;
}

}  // namespace zavlin
