#pragma once
// The HTTP agent: the one configured client through which the core reaches the network.
//
// Every request made through an agent carries the user agent "zavlin/{version}
// (+https://github.com/zavlin/zavlin)" with the project's version, gives up connecting after 15 s
// and reading after 60 s without data (there is no overall time-out), follows up to 5 redirects,
// never uses a proxy, trusts only the built-in root certificates and accepts gzip-compressed
// answers. Copies of an agent share one connection pool and may be used from several threads at
// once.

#include <chrono>
#include <functional>
#include <memory>

namespace zavlin {

inline constexpr std::chrono::seconds k_connect_timeout{15};
inline constexpr std::chrono::seconds k_read_timeout{60};
inline constexpr int k_max_redirects = 5;

class HttpAgent {
public:
    using Pause = std::function<void(std::chrono::milliseconds)>;
    struct Shared;  // the libcurl state behind the agent (http/curl_handle.hpp)

    // A new agent with its own connection pool.
    HttpAgent();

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
