#pragma once
// Serving the embedded page through the app's own URL scheme.

#include <webkit2/webkit2.h>

#include "app/context/app_context.hpp"

namespace zavlin::gui {

// Registers the "zavlin" scheme on `web_context`: requests for the host "app" are answered from
// the context's assets (HTML with its Content-Security-Policy header); anything else fails. The
// scheme is secure and CORS-enabled, so the page is a secure context. `context` must outlive
// `web_context`.
void register_app_scheme(WebKitWebContext* web_context, const AppContext& context);

}  // namespace zavlin::gui
