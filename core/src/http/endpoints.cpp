/*
 * Builds the base addresses of the outside services: the public ones, or all of them under one
 * prefix read from the environment.
 */
#include "http/endpoints.hpp"

#include <cstdlib>

namespace zavlin {

ServiceEndpoints public_service_endpoints() {
    return {
        .node = "https://nodejs.org/dist",
        .github = "https://api.github.com",
        .npm = "https://registry.npmjs.org",
        .eol = "https://endoflife.date",
        .raw = "https://raw.githubusercontent.com",
        .osv = "https://api.osv.dev",
    };
}

ServiceEndpoints service_endpoints_under(std::string_view base) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    const std::string prefix(base);
    return {
        .node = prefix + "/node",
        .github = prefix + "/github",
        .npm = prefix + "/npm",
        .eol = prefix + "/eol",
        .raw = prefix + "/raw",
        .osv = prefix + "/osv",
    };
}

ServiceEndpoints service_endpoints_from_environment() {
    // getenv needs a NUL-terminated name, which a string_view does not promise.
    const std::string name(k_service_base_env);
    const char* base = std::getenv(name.c_str());
    // An empty value counts as unset.
    if (base == nullptr || *base == '\0') return public_service_endpoints();
    return service_endpoints_under(base);
}

}  // namespace zavlin
