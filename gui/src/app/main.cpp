// The `zavlin-gui` program: the desktop app's window, page and tray.

#include <csignal>

#include "app/assets/ui_assets.hpp"
#include "app/commands_bridge/desktop_commands.hpp"
#include "app/icons/app_icons.hpp"
#include "app/shell/startup.hpp"

int main() {
    // A write to a closed pipe or socket fails with an error instead of ending the app.
    std::signal(SIGPIPE, SIG_IGN);

    zavlin::gui::AppHooks hooks;
    hooks.make_invoke_handler = [](zavlin::gui::AppHandle app) {
        // The tray's menu is not built from the home folder yet: a rebuild keeps the menu.
        return std::make_unique<zavlin::gui::DesktopCommands>(std::move(app),
                                                              zavlin::gui::TrayRebuild{});
    };
    return zavlin::gui::run_desktop_app(zavlin::gui::ui_assets(),
                                        {zavlin::app_icon_png(), zavlin::tray_icon_png()},
                                        std::move(hooks));
}
