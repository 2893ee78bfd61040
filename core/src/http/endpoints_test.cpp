/*
 * Checks the fixed public addresses, and that the environment variable moves every service under
 * one base with its trailing slashes dropped.
 */
#include "http/endpoints.hpp"

#include <gtest/gtest.h>

#include "testing/scoped_env.hpp"

namespace zavlin {
namespace {

TEST(ServiceEndpoints, PublicServicesUseHttps) {
    const ServiceEndpoints e = public_service_endpoints();
    EXPECT_EQ(e.node, "https://nodejs.org/dist");
    EXPECT_EQ(e.github, "https://api.github.com");
    EXPECT_EQ(e.npm, "https://registry.npmjs.org");
    EXPECT_EQ(e.eol, "https://endoflife.date");
    EXPECT_EQ(e.raw, "https://raw.githubusercontent.com");
    EXPECT_EQ(e.osv, "https://api.osv.dev");
}

TEST(ServiceEndpoints, EnvironmentMovesEveryServiceUnderOneBase) {
    // The positional fields follow the declaration order: node, github, npm, eol, raw, osv.
    const ServiceEndpoints local{
        "http://127.0.0.1:8080/node", "http://127.0.0.1:8080/github", "http://127.0.0.1:8080/npm",
        "http://127.0.0.1:8080/eol",  "http://127.0.0.1:8080/raw",    "http://127.0.0.1:8080/osv",
    };
    struct Case {
        const char* value;
        ServiceEndpoints expected;
    };
    // A null value is reported as unset. Null and empty both give the public services. No, one or
    // two trailing slashes all give the same local addresses.
    const Case cases[] = {
        {nullptr, public_service_endpoints()}, {"", public_service_endpoints()},
        {"http://127.0.0.1:8080", local},      {"http://127.0.0.1:8080/", local},
        {"http://127.0.0.1:8080//", local},
    };
    for (const auto& c : cases) {
        const ScopedEnv env(std::string(k_service_base_env), c.value);
        EXPECT_EQ(service_endpoints_from_environment(), c.expected)
            << (c.value ? c.value : "unset");
    }
}

}  // namespace
}  // namespace zavlin
