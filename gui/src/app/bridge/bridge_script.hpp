#pragma once
// The page side of the bridge: the script that defines `window.__SHELL__`, and the snippet
// through which the shell hands an event to it.

#include <string>
#include <string_view>

#include "app/bridge/invoke_key.hpp"

namespace zavlin::gui {

// The name under which the page's script messages reach the shell
// (window.webkit.messageHandlers.<name>).
inline constexpr std::string_view k_bridge_handler_name = "zavlin";

// The document-start script for the top frame of the app's page: it defines the frozen
// `window.__SHELL__` whose requests carry `key`. It does nothing on any other page or frame.
std::string bridge_script(const InvokeKey& key);

// A function body, run with the arguments `name` (the event's name) and `payload` (its JSON
// text), that delivers one event to the page's listeners.
std::string_view event_delivery_body();

}  // namespace zavlin::gui
