#pragma once
// Where the window may go. The view shows the app's own page and nothing else: a link or a
// dropped file can never load a foreign page that could reach the bridge.

#include <string_view>

namespace zavlin::gui {

// The page's origin and the address the window opens.
inline constexpr std::string_view k_app_scheme = "zavlin";
inline constexpr std::string_view k_app_host = "app";
inline constexpr std::string_view k_app_start_url = "zavlin://app/";

// Whether the address lies on the app's own origin (scheme "zavlin", host "app", no port).
bool is_app_url(std::string_view uri);

// Whether the address may be handed to the desktop's default handler: an http, https, mailto or
// tel URL that parses.
bool is_openable_url(std::string_view uri);

enum class NavigationDecision {
    Allow,           // load it in the view
    OpenExternally,  // hand it to the desktop's default handler, load nothing
    Refuse,          // load nothing
};

struct NavigationRequest {
    std::string_view uri;
    bool new_window = false;      // the page asked for another window (target "_blank")
    bool user_initiated = false;  // a click or a key press led to it
};

// The app's own origin loads in place; an openable address that the user asked for opens in the
// desktop's handler; everything else, including any new window, is refused.
NavigationDecision decide_navigation(const NavigationRequest& request);

}  // namespace zavlin::gui
