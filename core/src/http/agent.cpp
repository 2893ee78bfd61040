#include "http/agent.hpp"

#include <thread>

#include "http/body_sink.hpp"
#include "http/ca_bundle.hpp"
#include "http/curl_handle.hpp"

namespace zavlin {
namespace {

// The version is the build's, set once for the whole project.
constexpr char k_user_agent[] = "zavlin/" ZAVLIN_VERSION " (+https://github.com/zavlin/zavlin)";

void lock_shared(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<HttpAgent::Shared*>(user)->locks.at(static_cast<std::size_t>(data)).lock();
}

void unlock_shared(CURL*, curl_lock_data data, void* user) {
    static_cast<HttpAgent::Shared*>(user)->locks.at(static_cast<std::size_t>(data)).unlock();
}

// Applies one option and tells whether libcurl accepted it.
template <class Value>
bool set(CURL* handle, CURLoption option, Value value) {
    return curl().easy_setopt(handle, option, value) == CURLE_OK;
}

}  // namespace

CURLSH* HttpAgent::Shared::pool() {
    std::call_once(m_made, [this] {
        const CurlLibrary& f = curl();
        m_share = f.share_init();
        if (m_share == nullptr) return;
        f.share_setopt(m_share, CURLSHOPT_LOCKFUNC, lock_shared);
        f.share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, unlock_shared);
        f.share_setopt(m_share, CURLSHOPT_USERDATA, this);
        f.share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        f.share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        f.share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    });
    return m_share;
}

HttpAgent::Shared::~Shared() {
    if (m_share != nullptr) curl().share_cleanup(m_share);
}

HttpAgent::HttpAgent() : HttpAgent(HttpAgentOptions{}) {}

HttpAgent::HttpAgent(HttpAgentOptions options)
    : m_shared(std::make_shared<Shared>(std::move(options))) {}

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

namespace {

// Which roots a server's certificate must lead to.
bool set_trust(CURL* h, HttpAgentOptions::Trust trust) {
    if (trust == HttpAgentOptions::Trust::system) {
        // The hashed folder that update-ca-certificates keeps, local additions included.
        return set(h, CURLOPT_CAINFO, static_cast<char*>(nullptr)) &&
               set(h, CURLOPT_CAPATH, k_system_trust_folder);
    }
    // The bundle lives in static storage, so libcurl may use it without a copy.
    static const std::span<const unsigned char> bundle = builtin_ca_bundle();
    curl_blob ca_blob{const_cast<unsigned char*>(bundle.data()), bundle.size(), CURL_BLOB_NOCOPY};
    // Only the built-in roots: the compiled-in default file and folder are switched off.
    return set(h, CURLOPT_CAINFO_BLOB, &ca_blob) &&
           set(h, CURLOPT_CAINFO, static_cast<char*>(nullptr)) &&
           set(h, CURLOPT_CAPATH, static_cast<char*>(nullptr));
}

// A transfer ended while it still looks a host name up (a signal, Quit, a time-out) returns at
// once and leaves the lookup's thread to finish on its own, instead of waiting for the system's
// resolver, which can take many seconds to give up on a silent name server. A libcurl older than
// 7.87 does not know the option: its transfers work as before and such an end waits for the
// lookup.
bool set_lookup_abandoned_on_end(CURL* h) {
    const CURLcode code = curl().easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
    return code == CURLE_OK || code == CURLE_UNKNOWN_OPTION;
}

}  // namespace

CurlEasy make_configured_handle(HttpAgent::Shared& shared) {
    CurlEasy easy(curl().easy_init());
    if (!easy) return nullptr;
    CURL* h = easy.get();
    const HttpAgentOptions& options = shared.options;

    const bool ok =
        set(h, CURLOPT_NOSIGNAL, 1L) && set(h, CURLOPT_USERAGENT, k_user_agent) &&
        set(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(k_connect_timeout.count() * 1000)) &&
        // libcurl has no per-read time-out: the core's, 60 s without data, is less than one byte
        // a second for 60 s.
        set(h, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(options.min_speed)) &&
        set(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.min_speed_time.count())) &&
        set(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.deadline.count())) &&
        // Redirects are followed by the request code, which checks every target first.
        set(h, CURLOPT_FOLLOWLOCATION, 0L) && set(h, CURLOPT_PROTOCOLS_STR, "http,https") &&
        set(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") &&
        // Set either way, so the environment's proxy variables never reach a request: an empty
        // proxy means none.
        set(h, CURLOPT_PROXY, options.proxy.c_str()) &&
        set(h, CURLOPT_NOPROXY, options.proxy.empty() ? "*" : options.no_proxy.c_str()) &&
        // The proxy's answer to CONNECT is not the server's: a refusal there is a transport
        // failure, not an HTTP status of the address asked for.
        set(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) &&
        set_trust(h, options.trust) && set(h, CURLOPT_SSL_VERIFYPEER, 1L) &&
        set(h, CURLOPT_SSL_VERIFYHOST, 2L) &&
        // Every encoding libcurl can decode is offered, gzip among them; or none is asked for
        // and nothing is decoded.
        set(h, CURLOPT_ACCEPT_ENCODING,
            options.decode_content ? "" : static_cast<char*>(nullptr)) &&
        // The connection is read through one buffer of this size: a body arrives in chunks of
        // what one read returned, up to that.
        set(h, CURLOPT_BUFFERSIZE, static_cast<long>(k_body_chunk_size)) &&
        set_lookup_abandoned_on_end(h);
    if (!ok) return nullptr;
    CURLSH* pool = shared.pool();
    if (pool != nullptr && !set(h, CURLOPT_SHARE, pool)) return nullptr;
    return easy;
}

}  // namespace zavlin
