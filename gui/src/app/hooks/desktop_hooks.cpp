/*
 * Builds the desktop AppHooks around one shared TrayController, so the commands' tray rebuilds,
 * tray item clicks and the rebuild after start all reach the same controller.
 */
#include "app/hooks/desktop_hooks.hpp"

#include <memory>

#include "app/hooks/desktop_commands.hpp"
#include "app/hooks/tray_controller.hpp"

namespace zavlin::gui {

AppHooks desktop_app_hooks(std::function<TrayMenuModel()> build_menu) {
    auto tray = std::make_shared<TrayController>(std::move(build_menu));
    AppHooks hooks;
    hooks.make_invoke_handler = [tray](AppHandle app) {
        return std::make_unique<DesktopCommands>(
            std::move(app), [tray](const AppHandle& handle) { tray->rebuild(handle); });
    };
    hooks.on_tray_item = [tray](const AppHandle& app, const std::string& item_id) {
        tray->choose(app, item_id);
    };
    // The home's menu is first asked for once the app has started.
    hooks.on_started = [tray](const AppHandle& app) { tray->rebuild(app); };
    return hooks;
}

}  // namespace zavlin::gui
