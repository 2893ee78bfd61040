/*
 * Decides whether an address may be fetched. url_refusal parses it with libcurl's URL API and
 * requires an http or https scheme and a non-empty host. Plain http passes only when
 * is_loopback_host accepts the host. Handles and strings from libcurl are held in unique_ptrs
 * whose deleters call libcurl's own free functions, and a refusal comes back as readable text,
 * with nothing meaning allowed.
 */
#include "http/url_policy.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>

#include "http/curl_library.hpp"
#include "util/text.hpp"

namespace zavlin {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl().url_cleanup(url); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl().free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

// Null on any failure to read the part, such as an address with no host; callers treat null as
// invalid.
CurlText url_part(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl().url_get(url, part, &text, 0) != CURLUE_OK) return nullptr;
    return CurlText(text);
}

}  // namespace

bool is_loopback_host(std::string_view host) {
    // Brackets are stripped so "[::1]", the form of an IPv6 host in an address, parses as ::1.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    const std::string text(host);
    // Exact name only: "localhost." and "localhost.example.com" are not loopback.
    if (ascii_lower(text) == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        // Compares parsed bytes, so "0:0:0:0:0:0:0:1" counts like "::1", while "::" and "::2" do
        // not.
        return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    }
    return false;
}

std::optional<std::string> url_refusal(std::string_view url) {
    // curl's own parser decides what the host is, so the check sees the address exactly as the
    // transfer will (user info, IPv6 brackets and numeric IPv4 forms included).
    if (const auto& library = load_curl(); !library) {
        return "the address cannot be checked: " + library.error();
    }
    const std::unique_ptr<CURLU, UrlDeleter> parsed(curl().url());
    if (!parsed) return "out of memory while reading the address";
    const std::string text(url);
    // Without flags, libcurl rejects addresses that have no scheme, such as "nodejs.org/dist".
    if (curl().url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        return "not a valid absolute address";
    }
    const CurlText scheme = url_part(parsed.get(), CURLUPART_SCHEME);
    if (!scheme) return "not a valid absolute address";
    const std::string scheme_text = ascii_lower(scheme.get());
    if (scheme_text != "https" && scheme_text != "http") return "only https addresses are fetched";
    const CurlText host = url_part(parsed.get(), CURLUPART_HOST);
    if (!host || *host.get() == '\0') return "not a valid absolute address";
    if (scheme_text == "https" || is_loopback_host(host.get())) return std::nullopt;
    return "plain http is allowed only for loopback hosts; use https";
}

}  // namespace zavlin
