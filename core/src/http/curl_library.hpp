#pragma once
// libcurl, opened on the first request rather than linked: the commands that never reach the
// network do not pay its loading (and that of its own libraries) at start-up.

#include <curl/curl.h>

#include <string>

#include "util/expected.hpp"

namespace zavlin {

// The libcurl functions this folder calls.
struct CurlLibrary {
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_share_init) share_init = nullptr;
    decltype(&::curl_share_setopt) share_setopt = nullptr;
    decltype(&::curl_share_cleanup) share_cleanup = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_free) free = nullptr;
};

// libcurl, loaded and globally initialised by the first call from any thread; otherwise the text
// naming the library and why it could not be loaded. Every call gives the first call's answer.
const Expected<CurlLibrary, std::string>& load_curl();

// The loaded library's functions: only for code holding something libcurl made, which proves
// that load_curl succeeded.
inline const CurlLibrary& curl() {
    return *load_curl();
}

}  // namespace zavlin
