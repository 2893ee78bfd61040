#include "update/system_proxy.hpp"

#include <cstdlib>

namespace zavlin {
namespace {

// The lower-case variable as most programs read it, else the upper-case one; empty when neither
// holds text.
std::string variable(const char* lower, const char* upper) {
    for (const char* name : {lower, upper}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

}  // namespace

ProxySetting proxy_from_environment() {
    ProxySetting setting{variable("https_proxy", "HTTPS_PROXY"), variable("no_proxy", "NO_PROXY")};
    // "*" alone sends nothing through the proxy.
    if (setting.proxy.empty() || setting.no_proxy == "*") return {};
    if (!setting.no_proxy.empty()) setting.no_proxy += ',';
    setting.no_proxy += "localhost,127.0.0.0/8,::1";
    return setting;
}

}  // namespace zavlin
