#pragma once
// The running desktop app: the web context serving the page, the window, the bridge and the
// tray, put together once at start-up. Main thread only; other threads use an AppHandle.

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/bridge/bridge_host.hpp"
#include "app/bridge/invoke_handler.hpp"
#include "app/bridge/invoke_key.hpp"
#include "app/context/app_context.hpp"
#include "app/running_app/app_handle.hpp"
#include "app/toolkit/owners.hpp"
#include "app/tray/tray_icon.hpp"
#include "app/window/main_window.hpp"
#include "util/expected.hpp"

namespace zavlin::gui {

// What the parts of the program outside the shell plug into it.
struct AppHooks {
    // Makes the handler of the page's `core.invoke`; called once, on the main thread, before the
    // page loads. Without it the app knows no command.
    std::function<std::unique_ptr<InvokeHandler>(AppHandle)> make_invoke_handler;
    // The tray's menu until something replaces it through AppHandle::set_tray_menu.
    TrayMenuModel tray_menu = starting_tray_menu();
    // A chosen tray item other than "open", "audit" and "quit", on the main thread.
    std::function<void(AppHandle, const std::string& item_id)> on_tray_item;
    // Called once, on the main thread, when the tray and the window exist.
    std::function<void(AppHandle)> on_started;
    // Called once, on the main thread, first thing when the app begins to end, while the work
    // the app started still runs: what the program does so that this work winds down.
    std::function<void()> on_ending;
};

class App : public std::enable_shared_from_this<App> {
public:
    // Builds the app around `context` (GTK must be running): the tray first, then the window,
    // which starts loading the page. Fails with a message when a part cannot be made, such as
    // an icon that cannot be decoded.
    static Expected<std::shared_ptr<App>, std::string> create(
        const AppContext& context, const InvokeKey& key, std::span<const unsigned char> tray_svg,
        AppHooks hooks);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Runs the event loop until the app ends ("Quit", the window closed without a tray host, or
    // exit_now), and answers the exit status.
    int run();

    AppHandle handle() { return AppHandle(weak_from_this(), m_tray ? m_tray->files() : nullptr); }

    // What the app shows now: the page's view (null once the window is gone) and the tray.
    WebKitWebView* view() const { return m_window ? m_window->view() : nullptr; }
    const TrayIcon& tray() const { return *m_tray; }

    // The AppHandle operations, on the main thread.
    void emit_now(const std::string& event, const nlohmann::json& payload);
    void set_tray_menu_now(const TrayMenuModel& model);
    void show_main_window_now(const std::optional<std::string>& page);
    void exit_now(int status);

private:
    App(const AppContext& context, AppHooks hooks);
    Expected<void, std::string> build(const InvokeKey& key,
                                      std::span<const unsigned char> tray_svg);
    void on_tray_item(const std::string& item_id);

    const AppContext& m_context;
    AppHooks m_hooks;
    GObjectPtr<WebKitWebContext> m_web_context;
    std::unique_ptr<InvokeHandler> m_commands;
    std::unique_ptr<BridgeHost> m_bridge;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<TrayIcon> m_tray;
    int m_exit_status = 0;
    bool m_running = false;
    bool m_ended = false;
};

}  // namespace zavlin::gui
