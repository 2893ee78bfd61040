#pragma once
// The proxy of the user's environment, which the updater follows as the desktop's other programs
// do (the core's own agent follows none).

#include <string>

namespace zavlin {

// What the updater's agent is given (http/agent.hpp): the proxy for its https requests and the
// hosts that bypass it.
struct ProxySetting {
    std::string proxy;     // empty: none
    std::string no_proxy;  // curl's comma-separated list of names, domains and address ranges
};

// The proxy https_proxy names, else HTTPS_PROXY (empty or unset: none), with the hosts no_proxy,
// else NO_PROXY, lists ("*" alone: no proxy at all). Loopback hosts always bypass it: a proxy
// elsewhere cannot reach them.
ProxySetting proxy_from_environment();

}  // namespace zavlin
