#pragma once
// The images compiled into the program from gui/icons.

#include <span>

namespace zavlin {

// The app icon (icon.png, 512 × 512): the window's icon.
std::span<const unsigned char> app_icon_png();

// The tray icon (tray-symbolic.svg): a monochrome mark, drawn as a symbolic icon, which tray
// hosts recolour to their panel's text colour.
std::span<const unsigned char> tray_icon_svg();

}  // namespace zavlin
