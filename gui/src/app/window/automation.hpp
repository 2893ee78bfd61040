#pragma once
// Remote control of the window by WebKitWebDriver, for the display tests only.
//
// Only when ZAVLIN_GUI_AUTOMATION is "1" does the app accept an automation session: the session's
// browsing context is the app's own view, and closing that context closes the window. Without
// the variable no automation is possible.

#include <webkit2/webkit2.h>

#include <functional>

#include "app/context/app_context.hpp"

namespace zavlin::gui {

// Whether the environment asks for automation.
bool automation_requested();

// Lets automation sessions start on `web_context`; each session gets `view()` as its one
// browsing context. `view` runs on the main thread and may answer null once the window is gone.
void allow_automation(WebKitWebContext* web_context, const PackageInfo& package,
                      std::function<WebKitWebView*()> view);

}  // namespace zavlin::gui
