#pragma once
// The tray icon: a desktop indicator (StatusNotifierItem through libayatana-appindicator) with
// the tray's menu. Main thread only.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "app/toolkit/owners.hpp"
#include "app/toolkit/signal_connection.hpp"
#include "app/tray/tray_icon_files.hpp"
#include "app/tray/tray_menu.hpp"
#include "app/tray/tray_menu_view.hpp"
#include "util/expected.hpp"

typedef struct _AppIndicator AppIndicator;

namespace zavlin::gui {

class TrayIcon {
public:
    // Checks that `svg` is an SVG document, writes it where the indicator host can read it, and
    // shows the indicator "zavlin-tray" with `model`. The picture is a symbolic icon: hosts that
    // follow the desktop's icon conventions draw it in their panel's text colour. Fails with a
    // message when the image is no SVG document or cannot be written.
    static Expected<std::unique_ptr<TrayIcon>, std::string> create(
        std::span<const unsigned char> svg, const TrayMenuModel& model, TrayItemHandler on_item);
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Replaces the menu whole and sets or clears the title.
    void replace(const TrayMenuModel& model);

    // Whether a tray host shows the indicator right now.
    bool host_connected() const { return m_host_connected; }

    // Called whenever a tray host appears or goes away.
    void on_host_changed(std::function<void(bool connected)> callback) {
        m_on_host_changed = std::move(callback);
    }

    // The picture's files, which a restart removes from another thread before it execs.
    const std::shared_ptr<TrayIconFiles>& files() const { return m_files; }

    // The menu shown now (for tests).
    GtkMenu* menu() const { return m_menu; }
    const std::optional<std::string>& title() const { return m_title; }

private:
    TrayIcon(std::shared_ptr<TrayIconFiles> files, TrayItemHandler on_item);
    static void on_connection_changed(AppIndicator* indicator, gboolean connected, gpointer self);

    std::shared_ptr<TrayIconFiles> m_files;
    TrayItemHandler m_on_item;
    GObjectPtr<AppIndicator> m_indicator;
    SignalConnection m_host_changes;  // after the indicator: goes first
    GtkMenu* m_menu = nullptr;
    std::optional<std::string> m_title;
    bool m_host_connected = false;
    std::function<void(bool)> m_on_host_changed;
};

}  // namespace zavlin::gui
