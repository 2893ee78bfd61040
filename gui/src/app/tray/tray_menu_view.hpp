#pragma once
// Turning a tray menu model into a GTK menu.

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "app/tray/tray_menu.hpp"

namespace zavlin::gui {

using TrayItemHandler = std::function<void(const std::string& item_id)>;

// A new floating GtkMenu holding the entries, with submenus and separators; choosing an enabled
// item calls `on_item` with its id on the main thread, activating a disabled one does nothing. The
// menu owns its copy of `on_item`. Main thread only.
GtkWidget* build_gtk_menu(const std::vector<TrayMenuEntry>& entries, TrayItemHandler on_item);

}  // namespace zavlin::gui
