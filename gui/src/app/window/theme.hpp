#pragma once
// The window's light or dark appearance, which the page chooses.

#include <optional>

namespace zavlin::gui {

enum class WindowTheme { Light, Dark };

// Remembers the desktop's own preference; call once on the main thread after GTK starts.
void remember_desktop_theme();

// Asks GTK for the dark or light variant of the theme, or, with none, for what the desktop
// prefers. Main thread only.
void apply_window_theme(std::optional<WindowTheme> theme);

}  // namespace zavlin::gui
