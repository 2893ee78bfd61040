#pragma once
// The native file and folder chooser the page opens through `dialog.open`.

#include <gtk/gtk.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "app/window/file_dialog_request.hpp"

namespace zavlin::gui {

// Shows the chooser (a folder chooser when `request.directory`) over `parent` without blocking
// the main loop. `done` receives the chosen path as text, a list of paths when
// `request.multiple`, or null when the user cancels.
void open_file_dialog(GtkWindow* parent, const FolderDialogRequest& request,
                      std::function<void(nlohmann::json chosen)> done);

}  // namespace zavlin::gui
