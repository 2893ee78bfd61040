#pragma once
// Handing an address to the desktop's default handler (browser, mail program, dialer).

#include <functional>
#include <optional>
#include <string>

namespace zavlin::gui {

// Opens `uri` with the desktop's default handler for its scheme, if `is_openable_url` allows
// it. `done` receives nothing on success, else the failure's text; it runs on the main loop.
void open_externally(const std::string& uri,
                     std::function<void(std::optional<std::string> error)> done);

}  // namespace zavlin::gui
