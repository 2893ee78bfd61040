#pragma once
// AppHandle: how the command layer and the tray's data reach the running app. Every member may
// be called from any thread; the work happens on the main loop, and does nothing once the app
// has ended. Handles are cheap to copy.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/tray/tray_menu.hpp"

namespace zavlin::gui {

class App;
class TrayIconFiles;

class AppHandle {
public:
    // Delivers the event to the page's listeners of `event` ("zavlin://install-progress"), whose
    // handler receives {payload}. An event the page cannot take is dropped.
    void emit(std::string event, nlohmann::json payload) const;

    // Replaces the tray's menu and title whole.
    void set_tray_menu(TrayMenuModel model) const;

    // Shows the window and gives it the focus; with a page, then emits "zavlin://navigate" with
    // the page's name.
    void show_main_window(std::optional<std::string> page = std::nullopt) const;

    // Ends the event loop; the process exits with `status`.
    void exit(int status) const;

    // Runs `exec`, which replaces the process and returns only when it could not, on the calling
    // thread. An exec runs no destructor, so the files the app keeps outside the process (the
    // tray icon's folder) are removed first, and put back when `exec` returns.
    void replace_process(const std::function<void()>& exec) const;

private:
    friend class App;
    AppHandle(std::weak_ptr<App> app, std::weak_ptr<TrayIconFiles> icon_files)
        : m_app(std::move(app)), m_icon_files(std::move(icon_files)) {}
    std::weak_ptr<App> m_app;
    std::weak_ptr<TrayIconFiles> m_icon_files;
};

}  // namespace zavlin::gui
