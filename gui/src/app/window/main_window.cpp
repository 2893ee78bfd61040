#include "app/window/main_window.hpp"

#include <fmt/format.h>

#include "app/toolkit/signal_connection.hpp"
#include "app/window/external_open.hpp"
#include "app/window/navigation_policy.hpp"
#include "console/stderr_writer.hpp"

namespace zavlin::gui {
namespace {

void open_in_desktop(const std::string& uri) {
    open_externally(uri, [uri](std::optional<std::string> error) {
        if (error) print_escaped(fmt::format("cannot open {}: {}\n", uri, *error));
    });
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        // Only what the view can show is loaded; nothing is ever saved as a download.
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (webkit_response_policy_decision_is_mime_type_supported(response)) return FALSE;
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string uri =
        webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const NavigationRequest request{uri, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
                                    webkit_navigation_action_is_user_gesture(action) != FALSE};
    switch (decide_navigation(request)) {
        case NavigationDecision::Allow:
            webkit_policy_decision_use(decision);
            break;
        case NavigationDecision::OpenExternally:
            webkit_policy_decision_ignore(decision);
            open_in_desktop(uri);
            break;
        case NavigationDecision::Refuse:
            webkit_policy_decision_ignore(decision);
            break;
    }
    return TRUE;
}

}  // namespace

MainWindow::MainWindow(const Parts& parts) {
    const WindowConfig& config = parts.config;
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(m_window, config.width, config.height);

    if (config.title_bar != TitleBarStyle::Visible) {
        // A header bar stands in for the window's own title bar; an empty custom title keeps the
        // window's title out of it while the desktop still shows it in its task list.
        GtkWidget* header = gtk_header_bar_new();
        gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header), TRUE);
        if (config.hidden_title)
            gtk_header_bar_set_custom_title(GTK_HEADER_BAR(header), gtk_label_new(nullptr));
        gtk_widget_show_all(header);
        gtk_window_set_titlebar(m_window, header);
    }
    // After the header bar: a window takes its title from a header bar it is given, and gives
    // its title to it from then on.
    gtk_window_set_title(m_window, config.title.c_str());

    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", parts.web_context,
                                          "user-content-manager", parts.content_manager,
                                          "is-controlled-by-automation",
                                          parts.controlled_by_automation, nullptr));
    // The minimum size belongs to the page area, so the window can never make it smaller.
    gtk_widget_set_size_request(GTK_WIDGET(m_view), config.min_width, config.min_height);
    WebKitSettings* settings = webkit_web_view_get_settings(m_view);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    connect_signal(m_view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);

    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    gtk_widget_show(GTK_WIDGET(m_view));
    m_on_delete = SignalConnection(m_window, "delete-event", G_CALLBACK(on_delete), this);
    m_on_destroy = SignalConnection(m_window, "destroy", G_CALLBACK(on_destroy), this);
}

MainWindow::~MainWindow() {
    // Tearing down is not the user closing the window: nobody is told.
    m_on_destroyed = nullptr;
    m_hide_on_close = nullptr;
    destroy();
}

void MainWindow::load(const std::string& uri) {
    if (m_view != nullptr) webkit_web_view_load_uri(m_view, uri.c_str());
}

void MainWindow::present() {
    if (m_window != nullptr) gtk_window_present(m_window);
}

void MainWindow::destroy() {
    if (m_window != nullptr) gtk_widget_destroy(GTK_WIDGET(m_window));
}

gboolean MainWindow::on_delete(GtkWidget* widget, GdkEvent*, gpointer self) {
    auto* window = static_cast<MainWindow*>(self);
    if (!window->m_hide_on_close || !window->m_hide_on_close()) return FALSE;
    gtk_widget_hide(widget);
    return TRUE;
}

void MainWindow::on_destroy(GtkWidget*, gpointer self) {
    auto* window = static_cast<MainWindow*>(self);
    window->m_window = nullptr;
    window->m_view = nullptr;
    if (window->m_on_destroyed) window->m_on_destroyed();
}

}  // namespace zavlin::gui
