#pragma once
// libcurl plumbing of the HTTP agent, shared by the request code of this folder only.

#include <array>
#include <memory>
#include <mutex>
#include <utility>

#include "http/agent.hpp"
#include "http/curl_library.hpp"

namespace zavlin {

// One connection pool, name cache and TLS session cache, guarded for use from several threads.
// Made with the first handle, so an agent that never sends a request never loads libcurl.
struct HttpAgent::Shared {
    explicit Shared(HttpAgentOptions agent_options) : options(std::move(agent_options)) {}
    ~Shared();
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    // The pool, made on the first call (libcurl must be loaded); null when libcurl could not make
    // one: requests then pool nothing.
    CURLSH* pool();

    const HttpAgentOptions options;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

private:
    std::once_flag m_made;
    CURLSH* m_share = nullptr;
};

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl().easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

// A new easy handle with every setting of the agent applied; null when libcurl is out of memory
// or refuses a setting. libcurl must be loaded (load_curl). The caller keeps `shared` alive for
// the handle's lifetime.
CurlEasy make_configured_handle(HttpAgent::Shared& shared);

}  // namespace zavlin
