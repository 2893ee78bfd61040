#pragma once
// Driving the main loop from a test that runs GTK in its own process.

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace zavlin::test_support {

// Runs the main loop until `done` answers true; false when `limit` passed first.
bool iterate_until(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(15));

// Runs `body` as an async function in the view's page and answers its result as JSON (null for
// undefined). Throws with the script's error, or when no answer came within 15 s.
nlohmann::json run_in_page(WebKitWebView* view, const std::string& body);

// Runs the main loop until this process shows a file chooser, and answers it; null when none
// showed within 15 s.
GtkFileChooserDialog* wait_for_file_chooser();

}  // namespace zavlin::test_support
