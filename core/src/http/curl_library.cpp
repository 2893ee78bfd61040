/*
 * Loads libcurl at run time into a table of function pointers, binding each symbol by name, and
 * runs libcurl's global initialisation once. load_curl keeps that single outcome for the whole
 * process.
 */
#include "http/curl_library.hpp"

#include "util/shared_library.hpp"

namespace zavlin {
namespace {

Expected<CurlLibrary, std::string> open_curl() {
    decltype(&::curl_global_init) global_init = nullptr;
    auto curl = SharedLibrary::open_table<CurlLibrary>(
        ZAVLIN_CURL_LIBRARY, [&](CurlLibrary& f, const auto& bind) {
            return bind(global_init, "curl_global_init") && bind(f.easy_init, "curl_easy_init") &&
                   bind(f.easy_cleanup, "curl_easy_cleanup") &&
                   bind(f.easy_setopt, "curl_easy_setopt") &&
                   bind(f.easy_perform, "curl_easy_perform") &&
                   bind(f.easy_getinfo, "curl_easy_getinfo") &&
                   bind(f.easy_strerror, "curl_easy_strerror") &&
                   bind(f.share_init, "curl_share_init") &&
                   bind(f.share_setopt, "curl_share_setopt") &&
                   bind(f.share_cleanup, "curl_share_cleanup") &&
                   bind(f.slist_append, "curl_slist_append") &&
                   bind(f.slist_free_all, "curl_slist_free_all") && bind(f.url, "curl_url") &&
                   bind(f.url_cleanup, "curl_url_cleanup") && bind(f.url_get, "curl_url_get") &&
                   bind(f.url_set, "curl_url_set") && bind(f.free, "curl_free");
        });
    // Once per process, before any handle exists; a failure shows in the first handle instead.
    if (curl) global_init(CURL_GLOBAL_DEFAULT);
    return curl;
}

}  // namespace

const Expected<CurlLibrary, std::string>& load_curl() {
    // A function-local static is initialised once, even when several threads make the first call
    // together. A failure is kept too, so loading is never tried again.
    static const Expected<CurlLibrary, std::string> library = open_curl();
    return library;
}

}  // namespace zavlin
