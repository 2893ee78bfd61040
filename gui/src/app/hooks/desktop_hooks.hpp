#pragma once
// The hooks the desktop app runs with: every command of the dispatcher's table, and a tray kept
// in step with the home folder by a TrayController.

#include <functional>

#include "app/running_app/app.hpp"
#include "app/tray/tray_menu.hpp"

namespace zavlin::gui {

// `build_menu` makes the tray's menu from the home folder (it runs off the main loop). The tray
// starts with its starting menu and asks for the home's menu once the app has started; the
// page's refresh_tray and a default chosen in the tray ask again.
AppHooks desktop_app_hooks(std::function<TrayMenuModel()> build_menu);

}  // namespace zavlin::gui
