/*
 * Forwards each request to the app's main loop: the arguments are moved into a lambda with a weak
 * reference to the app, handed to run_on_main, and the matching *_now member runs only if locking
 * the reference still yields the app. replace_process alone works on the calling thread.
 */
#include "app/running_app/app_handle.hpp"

#include "app/running_app/app.hpp"
#include "app/toolkit/main_thread.hpp"
#include "app/tray/tray_icon_files.hpp"

namespace zavlin::gui {

void AppHandle::emit(std::string event, nlohmann::json payload) const {
    run_on_main([app = m_app, event = std::move(event), payload = std::move(payload)] {
        if (auto live = app.lock()) live->emit_now(event, payload);
    });
}

void AppHandle::set_tray_menu(TrayMenuModel model) const {
    run_on_main([app = m_app, model = std::move(model)] {
        if (auto live = app.lock()) live->set_tray_menu_now(model);
    });
}

void AppHandle::show_main_window(std::optional<std::string> page) const {
    run_on_main([app = m_app, page = std::move(page)] {
        if (auto live = app.lock()) live->show_main_window_now(page);
    });
}

void AppHandle::exit(int status) const {
    run_on_main([app = m_app, status] {
        if (auto live = app.lock()) live->exit_now(status);
    });
}

void AppHandle::replace_process(const std::function<void()>& exec) const {
    // The files are held for the call, wherever the tray is by then.
    const std::shared_ptr<TrayIconFiles> files = m_icon_files.lock();
    if (files) files->remove();
    exec();
    // Reached only when exec failed, so the process keeps running with its files back.
    if (files) files->restore();
}

}  // namespace zavlin::gui
