// The `zavlin-gui` program: the desktop app's window, page and tray.

#include <csignal>
#include <memory>

#include "app/assets/ui_assets.hpp"
#include "app/commands_bridge/desktop_commands.hpp"
#include "app/icons/app_icons.hpp"
#include "app/shell/startup.hpp"
#include "app/tray/tray_controller.hpp"
#include "app/tray/tray_menu_builder.hpp"

int main() {
    using namespace zavlin::gui;
    // A write to a closed pipe or socket fails with an error instead of ending the app.
    std::signal(SIGPIPE, SIG_IGN);

    // The tray shows its starting menu at once; the menu of the home folder follows when it has
    // been built. The page asks for a rebuild after every change (refresh_tray).
    auto tray = std::make_shared<TrayController>(build_tray_menu);
    AppHooks hooks;
    hooks.make_invoke_handler = [tray](AppHandle app) {
        return std::make_unique<DesktopCommands>(
            std::move(app), [tray](const AppHandle& handle) { tray->rebuild(handle); });
    };
    hooks.on_tray_item = [tray](const AppHandle& app, const std::string& item_id) {
        tray->choose(app, item_id);
    };
    hooks.on_started = [tray](const AppHandle& app) { tray->rebuild(app); };
    return run_desktop_app(ui_assets(), {zavlin::app_icon_png(), zavlin::tray_icon_png()},
                           std::move(hooks));
}
