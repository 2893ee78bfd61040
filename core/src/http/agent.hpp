#pragma once
// The HTTP agent: the one configured client through which the core reaches the network.
//
// Every request made through an agent carries the user agent "zavlin/{version}
// (+https://github.com/zavlin/zavlin)" with the project's version, gives up connecting after 15 s
// and follows up to 5 redirects. The core's agent (the default options) gives up reading
// after 60 s without data (there is no overall time-out), never uses a proxy, trusts only the
// built-in root certificates and accepts gzip-compressed answers; the desktop app's updater
// makes its own with other options. A request stopped while it looks a host name up ends at once,
// without waiting for the lookup. Copies of an agent share one connection pool and may be used
// from several threads at once.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zavlin {

inline constexpr std::chrono::seconds k_connect_timeout{15};
inline constexpr std::chrono::seconds k_read_timeout{60};
inline constexpr int k_max_redirects = 5;
// The system's trust store: one certificate a file, named by subject hash.
inline constexpr char k_system_trust_folder[] = "/etc/ssl/certs";

// How an agent reaches servers. The defaults are the core's own.
struct HttpAgentOptions {
    // The root certificates a server's chain must end in.
    enum class Trust {
        built_in,  // the bundle compiled into the program (http/ca_bundle.hpp)
        system,    // the system's trust store, the certificates in /etc/ssl/certs
    };
    Trust trust = Trust::built_in;
    // The proxy every request goes through ("http://host:port", as curl reads it), except those
    // to the hosts `no_proxy` lists (curl's comma-separated list of names, domains and address
    // ranges); empty: no proxy, whatever the environment says.
    std::string proxy;
    std::string no_proxy;
    // Offer compressed encodings and decode the answers; otherwise offer none and take every
    // body exactly as it was sent, so what a request reads is what crossed the network.
    bool decode_content = true;
    // A request fails once fewer than `min_speed` bytes a second arrived over `min_speed_time`.
    std::uint64_t min_speed = 1;
    std::chrono::seconds min_speed_time = k_read_timeout;
    // The longest one attempt at a request may take, its whole answer read; zero: no limit.
    std::chrono::milliseconds deadline{0};
};

class HttpAgent {
public:
    using Pause = std::function<void(std::chrono::milliseconds)>;
    struct Shared;  // the libcurl state behind the agent (http/curl_handle.hpp)

    // A new agent with its own connection pool: the core's, or one with other `options`.
    HttpAgent();
    explicit HttpAgent(HttpAgentOptions options);

    // Replaces, for this copy only, the sleep between attempts of a retried request (tests
    // record the pauses instead of sleeping).
    void set_pause(Pause pause);
    // Blocks the calling thread for `duration`, or calls the replacement set above.
    void pause(std::chrono::milliseconds duration) const;

    // The state shared by every copy; for the request code in this folder.
    const std::shared_ptr<Shared>& shared() const { return m_shared; }

private:
    std::shared_ptr<Shared> m_shared;
    Pause m_pause;
};

}  // namespace zavlin
