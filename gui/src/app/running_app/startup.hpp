#pragma once
// The desktop program from start to end.

#include <span>

#include "app/assets/embedded_assets.hpp"
#include "app/running_app/app.hpp"

namespace zavlin::gui {

struct AppImages {
    std::span<const unsigned char> window_icon_png;
    std::span<const unsigned char> tray_icon_svg;
};

// Starts the app with the page's assets, runs it until it ends and answers the process's exit
// status. A failure before the event loop runs is written to standard error and ends with 1,
// without a window. "Quit", the window closed and SIGINT, SIGTERM or SIGHUP end the app with 0,
// after asking the process's running work to wind down (util/interrupt_scope.hpp), which lasts
// for the rest of the process: that is the app's `on_ending`, whatever `hooks` held there.
int run_desktop_app(const EmbeddedAssetTable& page, const AppImages& images, AppHooks hooks);

}  // namespace zavlin::gui
