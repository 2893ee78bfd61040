#pragma once
// libcurl plumbing of the HTTP agent, shared by the request code of this folder only.

#include <curl/curl.h>

#include <array>
#include <memory>
#include <mutex>

#include "http/agent.hpp"

namespace zavlin {

// One connection pool, name cache and TLS session cache, guarded for use from several threads.
struct HttpAgent::Shared {
    Shared();
    ~Shared();
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    CURLSH* share = nullptr;  // null when libcurl could not make one: requests then pool nothing
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
};

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

// A new easy handle with every setting of the agent applied; null when libcurl is out of memory
// or refuses a setting. The caller keeps `shared` alive for the handle's lifetime.
CurlEasy make_configured_handle(const HttpAgent::Shared& shared);

}  // namespace zavlin
