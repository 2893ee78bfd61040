#pragma once
// The base addresses of the outside services the core talks to.

#include <string>
#include <string_view>

namespace zavlin {

// The environment variable that moves every service under one local prefix (used by tests).
inline constexpr std::string_view k_service_base_env = "ZAVLIN_SERVICE_BASE";

// Base addresses, without a final slash; request paths are appended to them.
struct ServiceEndpoints {
    std::string node;    // Node.js distribution site
    std::string github;  // GitHub REST API
    std::string npm;     // npm registry
    std::string eol;     // end-of-life data API
    std::string raw;     // GitHub raw file host
    std::string osv;     // OSV vulnerability query API

    bool operator==(const ServiceEndpoints&) const = default;
};

// The public services.
ServiceEndpoints public_service_endpoints();
// Every service under `base`: base/node, base/github, base/npm, base/eol, base/raw, base/osv
// (slashes at the end of `base` are dropped).
ServiceEndpoints service_endpoints_under(std::string_view base);
// service_endpoints_under(ZAVLIN_SERVICE_BASE) when that variable is set and not empty, else
// the public services.
ServiceEndpoints service_endpoints_from_environment();

}  // namespace zavlin
