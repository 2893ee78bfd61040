#include "http/agent.hpp"

#include <thread>

#include "http/body_sink.hpp"
#include "http/ca_bundle.hpp"
#include "http/curl_handle.hpp"

namespace zavlin {
namespace {

void global_init_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void lock_shared(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<HttpAgent::Shared*>(user)->locks.at(static_cast<std::size_t>(data)).lock();
}

void unlock_shared(CURL*, curl_lock_data data, void* user) {
    static_cast<HttpAgent::Shared*>(user)->locks.at(static_cast<std::size_t>(data)).unlock();
}

// Applies one option and tells whether libcurl accepted it.
template <class Value>
bool set(CURL* handle, CURLoption option, Value value) {
    return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

}  // namespace

HttpAgent::Shared::Shared() {
    global_init_once();
    share = curl_share_init();
    if (share == nullptr) return;
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, lock_shared);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlock_shared);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

HttpAgent::Shared::~Shared() {
    if (share != nullptr) curl_share_cleanup(share);
}

HttpAgent::HttpAgent() : m_shared(std::make_shared<Shared>()) {}

void HttpAgent::set_pause(Pause pause) {
    m_pause = std::move(pause);
}

void HttpAgent::pause(std::chrono::milliseconds duration) const {
    if (m_pause) {
        m_pause(duration);
    } else {
        std::this_thread::sleep_for(duration);
    }
}

CurlEasy make_configured_handle(const HttpAgent::Shared& shared) {
    CurlEasy easy(curl_easy_init());
    if (!easy) return nullptr;
    CURL* h = easy.get();

    // The bundle lives in static storage, so libcurl may use it without a copy.
    static const std::span<const unsigned char> bundle = builtin_ca_bundle();
    curl_blob ca_blob{const_cast<unsigned char*>(bundle.data()), bundle.size(), CURL_BLOB_NOCOPY};

    const bool ok =
        set(h, CURLOPT_NOSIGNAL, 1L) && set(h, CURLOPT_USERAGENT, k_user_agent) &&
        set(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(k_connect_timeout.count() * 1000)) &&
        // libcurl has no per-read time-out: less than one byte a second for 60 s is the same.
        set(h, CURLOPT_LOW_SPEED_LIMIT, 1L) &&
        set(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(k_read_timeout.count())) &&
        set(h, CURLOPT_TIMEOUT_MS, 0L) &&
        // Redirects are followed by the request code, which checks every target first.
        set(h, CURLOPT_FOLLOWLOCATION, 0L) && set(h, CURLOPT_PROTOCOLS_STR, "http,https") &&
        set(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") &&
        // An empty proxy and "*" keep the environment's proxy variables out of every request.
        set(h, CURLOPT_PROXY, "") && set(h, CURLOPT_NOPROXY, "*") &&
        // Only the built-in roots: the compiled-in default file and folder are switched off.
        set(h, CURLOPT_CAINFO_BLOB, &ca_blob) &&
        set(h, CURLOPT_CAINFO, static_cast<char*>(nullptr)) &&
        set(h, CURLOPT_CAPATH, static_cast<char*>(nullptr)) && set(h, CURLOPT_SSL_VERIFYPEER, 1L) &&
        set(h, CURLOPT_SSL_VERIFYHOST, 2L) &&
        // Every encoding libcurl can decode is offered, gzip among them.
        set(h, CURLOPT_ACCEPT_ENCODING, "") &&
        // The connection is read through one buffer of this size: a body arrives in chunks of
        // what one read returned, up to that.
        set(h, CURLOPT_BUFFERSIZE, static_cast<long>(k_body_chunk_size));
    if (!ok) return nullptr;
    if (shared.share != nullptr && !set(h, CURLOPT_SHARE, shared.share)) return nullptr;
    return easy;
}

}  // namespace zavlin
