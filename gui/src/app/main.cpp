// The `zavlin-gui` program: the desktop app's window, page and tray.

#include <csignal>

#include "app/assets/ui_assets.hpp"
#include "app/hooks/desktop_hooks.hpp"
#include "app/icons/app_icons.hpp"
#include "app/running_app/startup.hpp"
#include "app/tray/tray_menu_builder.hpp"

int main() {
    // A write to a closed pipe or socket fails with an error instead of ending the app.
    std::signal(SIGPIPE, SIG_IGN);

    return zavlin::gui::run_desktop_app(
        zavlin::gui::ui_assets(), {zavlin::app_icon_png(), zavlin::tray_icon_svg()},
        zavlin::gui::desktop_app_hooks(zavlin::gui::build_tray_menu));
}
