#pragma once
// The app's one window: a header bar without title text over the web view that shows the page.
// Main thread only.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "app/context/app_context.hpp"
#include "app/toolkit/signal_connection.hpp"

namespace zavlin::gui {

class MainWindow {
public:
    struct Parts {
        const WindowConfig& config;
        WebKitWebContext* web_context;
        WebKitUserContentManager* content_manager;
        bool controlled_by_automation = false;
    };

    // Builds the window hidden; `show` loads nothing, `load` starts the page.
    explicit MainWindow(const Parts& parts);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Null once the window was destroyed.
    GtkWindow* window() const { return m_window; }
    WebKitWebView* view() const { return m_view; }

    void load(const std::string& uri);
    // Shows the window and gives it the focus.
    void present();

    // Asked when the user closes the window: true hides it (the app keeps running in the tray),
    // false lets the window go.
    void set_hide_on_close(std::function<bool()> hide_on_close) {
        m_hide_on_close = std::move(hide_on_close);
    }
    // Called once when the window is gone.
    void set_on_destroyed(std::function<void()> on_destroyed) {
        m_on_destroyed = std::move(on_destroyed);
    }

    // Destroys the window (the app then ends).
    void destroy();

private:
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);

    GtkWindow* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    std::function<bool()> m_hide_on_close;
    std::function<void()> m_on_destroyed;
    SignalConnection m_on_delete;
    SignalConnection m_on_destroy;
};

}  // namespace zavlin::gui
