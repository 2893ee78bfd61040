/*
 * Records the desktop's dark preference once in a file-level flag, so the page can force a variant
 * and later restore the desktop's choice; both calls act on GTK's default settings and do nothing
 * without them.
 */
#include "app/window/theme.hpp"

#include <gtk/gtk.h>

namespace zavlin::gui {
namespace {

constexpr const char* k_prefer_dark = "gtk-application-prefer-dark-theme";
gboolean g_desktop_prefers_dark = FALSE;

}  // namespace

void remember_desktop_theme() {
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, k_prefer_dark, &g_desktop_prefers_dark, nullptr);
}

void apply_window_theme(std::optional<WindowTheme> theme) {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return;
    const gboolean dark = theme ? *theme == WindowTheme::Dark : g_desktop_prefers_dark;
    g_object_set(settings, k_prefer_dark, dark, nullptr);
}

}  // namespace zavlin::gui
