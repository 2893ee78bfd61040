/*
 * Defines the untitled menu shown before any snapshot is read: open and quit.
 */
#include "app/tray/tray_menu.hpp"

namespace zavlin::gui {

TrayMenuModel starting_tray_menu() {
    return {
        {TrayMenuEntry::item(k_tray_open, "Open zavlin"), TrayMenuEntry::item(k_tray_quit, "Quit")},
        std::nullopt};
}

}  // namespace zavlin::gui
