/*
 * Checks the address policy against tables of inputs. The addresses cover allowed and refused
 * cases, the refusal texts cover the order of the checks, and the host table covers loopback
 * spellings.
 */
#include "http/url_policy.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

TEST(UrlPolicy, HttpsEverywhereAndHttpOnlyOnLoopback) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // Includes upper-case schemes and hosts, the whole 127/8 block, names that only contain
    // loopback text, user info before a real host, other schemes, relative and empty addresses,
    // and a scheme with no host.
    const Case cases[] = {
        {"https://nodejs.org/dist/index.json", true},
        {"https://api.github.com/repos/oven-sh/bun/releases?per_page=100", true},
        {"HTTPS://Registry.NPMJS.org/pnpm", true},
        {"https://127.0.0.1:8443/", true},
        {"http://127.0.0.1:8080/node/index.json", true},
        {"http://127.255.3.4/", true},
        {"http://localhost/", true},
        {"http://LocalHost:9/x", true},
        {"http://[::1]:9/x", true},
        {"http://example.com/", false},
        {"http://128.0.0.1/", false},
        {"http://10.0.0.1/", false},
        {"http://localhost.example.com/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://localhost@example.com/", false},  // user info, the host is example.com
        {"http://[::2]/", false},
        {"ftp://127.0.0.1/file", false},
        {"file:///etc/passwd", false},
        {"gopher://localhost/", false},
        {"nodejs.org/dist", false},
        {"/node/index.json", false},
        {"", false},
        {"https://", false},
    };
    for (const auto& c : cases) {
        const auto refusal = url_refusal(c.url);
        // Allowed exactly when there is no refusal; on a mismatch the message shows the address
        // and the refusal text.
        EXPECT_EQ(!refusal.has_value(), c.allowed) << c.url << ": " << refusal.value_or("allowed");
    }
}

// The scheme is checked before the host, so ftp is refused for its scheme, while "example.com"
// already fails to parse.
TEST(UrlPolicy, RefusalsSayWhy) {
    EXPECT_EQ(url_refusal("http://example.com/"),
              "plain http is allowed only for loopback hosts; use https");
    EXPECT_EQ(url_refusal("ftp://example.com/"), "only https addresses are fetched");
    EXPECT_EQ(url_refusal("example.com"), "not a valid absolute address");
}

TEST(UrlPolicy, LoopbackHosts) {
    struct Case {
        const char* host;
        bool loopback;
    };
    const Case cases[] = {
        {"localhost", true},
        {"LOCALHOST", true},
        {"127.0.0.1", true},
        {"127.1.2.3", true},
        {"::1", true},
        {"[::1]", true},
        {"[0:0:0:0:0:0:0:1]", true},
        {"126.0.0.1", false},
        {"0.0.0.0", false},
        {"::", false},
        {"[::2]", false},
        {"localhost.", false},
        {"", false},
        {"example.com", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_loopback_host(c.host), c.loopback) << c.host;
}

}  // namespace
}  // namespace zavlin
