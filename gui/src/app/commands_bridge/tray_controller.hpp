#pragma once
// TrayController: keeps the tray's menu in step with the home folder, and carries out the
// defaults chosen in it. Menus are built and defaults switched on threads of its own; the
// results reach the tray and the page through the AppHandle, so the main loop never waits.

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "app/shell/app_handle.hpp"
#include "app/tray/coalesced_task.hpp"
#include "app/tray/tray_menu.hpp"
#include "commands/frame/worker_pool.hpp"

namespace zavlin::gui {

class TrayController {
public:
    // `build` makes the menu from the home folder as it is now (blocking).
    explicit TrayController(std::function<TrayMenuModel()> build);
    // Finishes the switches already chosen and the menu being built; drops a rebuild still only
    // requested.
    ~TrayController() = default;
    TrayController(const TrayController&) = delete;
    TrayController& operator=(const TrayController&) = delete;

    // Builds the menu anew and hands it to the app's tray. Returns at once; requests that come
    // while a menu is being built lead to one more build after it.
    void rebuild(const AppHandle& app);

    // A chosen tray item: "switch:<family>@<version>" makes that version the default, then tells
    // the page ("zavlin://changed" with "<family>@<version>") and rebuilds the menu. A switch that
    // stops before writing (no such version any more, say) changes nothing and tells no one; one
    // whose save or rehash fails still tells the page and rebuilds. Failures are noted on
    // standard error. Other ids are ignored.
    // Returns at once; switches run one after another in the order chosen.
    void choose(const AppHandle& app, const std::string& item_id);

private:
    void remember(const AppHandle& app);
    void apply_built_menu();
    void switch_default(const AppHandle& app, const std::string& spec);

    const std::function<TrayMenuModel()> m_build;
    std::mutex m_mutex;
    std::optional<AppHandle> m_app;  // the app the menus go to
    CoalescedTask m_rebuild;
    WorkerPool m_switches{1};  // after m_rebuild: its switches request rebuilds until they end
};

}  // namespace zavlin::gui
