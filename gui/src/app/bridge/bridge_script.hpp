#pragma once
// The page side of the bridge, in two halves that share only DOM events carrying JSON text:
//
// - the page's half, in the page's own script world, defines the frozen `window.__SHELL__`;
// - the bridge world's half, in a script world of its own that no page script can reach, holds
//   the invoke key and alone can post to the shell's message handler, which is registered in
//   that world only.
//
// Both run in the top frame of the app's page alone, before any script of the page; so the key
// never meets page script, and every request the shell receives comes from the top frame.

#include <string>
#include <string_view>

#include "app/bridge/invoke_key.hpp"

namespace zavlin::gui {

// The name under which the bridge world's messages reach the shell
// (window.webkit.messageHandlers.<name>), and the name of that script world.
inline constexpr std::string_view k_bridge_handler_name = "zavlin";
inline constexpr std::string_view k_bridge_world_name = "zavlin-bridge";

// The document-start script of the page's half.
std::string page_bridge_script();

// The document-start script of the bridge world's half, whose requests carry `key`.
std::string bridge_world_script(const InvokeKey& key);

// A function body, run in the bridge world with the arguments `name` (the event's name) and
// `payload` (its JSON text), that delivers one event to the page's listeners.
std::string_view event_delivery_body();

}  // namespace zavlin::gui
