/*
 * Sorts an address, parsed by GLib, by its scheme, host, port and user info; decide_navigation
 * combines is_app_url and is_openable_url, and each of those parses the text afresh.
 */
#include "app/window/navigation_policy.hpp"

#include <glib.h>

#include <array>
#include <string>

#include "app/toolkit/owners.hpp"

namespace zavlin::gui {
namespace {

// The address parsed; null when it is none.
GUriPtr parse_uri(std::string_view text) {
    // g_uri_parse wants a terminated C string, which a string_view need not point at, hence the
    // copy.
    const std::string copy(text);
    return GUriPtr(g_uri_parse(copy.c_str(), G_URI_FLAGS_NONE, nullptr));
}

bool scheme_is(const GUri* uri, std::string_view scheme) {
    const std::string wanted(scheme);
    return g_ascii_strcasecmp(g_uri_get_scheme(const_cast<GUri*>(uri)), wanted.c_str()) == 0;
}

}  // namespace

bool is_app_url(std::string_view uri) {
    const GUriPtr parsed = parse_uri(uri);
    if (!parsed || !scheme_is(parsed.get(), k_app_scheme)) return false;
    const char* host = g_uri_get_host(parsed.get());
    return host != nullptr && std::string_view(host) == k_app_host &&
           g_uri_get_port(parsed.get()) == -1 && g_uri_get_userinfo(parsed.get()) == nullptr;
}

bool is_openable_url(std::string_view uri) {
    static constexpr std::array<std::string_view, 4> k_schemes{"http", "https", "mailto", "tel"};
    const GUriPtr parsed = parse_uri(uri);
    if (!parsed) return false;
    for (const auto scheme : k_schemes)
        if (scheme_is(parsed.get(), scheme)) return true;
    return false;
}

NavigationDecision decide_navigation(const NavigationRequest& request) {
    if (is_app_url(request.uri) && !request.new_window) return NavigationDecision::Allow;
    if (request.user_initiated && is_openable_url(request.uri))
        return NavigationDecision::OpenExternally;
    return NavigationDecision::Refuse;
}

}  // namespace zavlin::gui
