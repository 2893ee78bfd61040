#pragma once
// How the desktop tells the app's windows apart from other programs'.

#include "app/context/app_context.hpp"

namespace zavlin::gui {

// Names this process after the app's identifier: the program name (the application id under
// Wayland, the instance part of WM_CLASS under X11) and the class part of WM_CLASS. The desktop
// entry scripts/install-app.sh writes is <identifier>.desktop with StartupWMClass=<identifier>,
// so the desktop matches the running window to that entry, its name and its icon. Before any
// window is created, on the main thread.
void adopt_desktop_identity(const PackageInfo& package);

}  // namespace zavlin::gui
