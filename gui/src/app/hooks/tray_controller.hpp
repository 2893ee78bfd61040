#pragma once
// TrayController: keeps the tray's menu in step with the home folder, and carries out the
// defaults chosen in it. Menus are built and defaults switched on threads of its own; the
// results reach the tray and the page through the AppHandle, so the main loop never waits.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "app/running_app/app_handle.hpp"
#include "app/tray/coalesced_task.hpp"
#include "app/tray/tray_menu.hpp"
#include "commands/frame/worker_pool.hpp"

namespace zavlin::gui {

class TrayController {
public:
    // `build` makes the menu from the home folder as it is now (blocking).
    explicit TrayController(std::function<TrayMenuModel()> build);
    // Calls off the waits for a lock of the switches already chosen (they give up and change
    // nothing), then finishes those switches and the menu being built; drops a rebuild still only
    // requested.
    ~TrayController();
    TrayController(const TrayController&) = delete;
    TrayController& operator=(const TrayController&) = delete;

    // Builds the menu anew and hands it to the app's tray. Returns at once; requests that come
    // while a menu is being built lead to one more build after it.
    void rebuild(const AppHandle& app);

    // A chosen tray item: "switch:<family>@<version>" makes that version the default, then tells
    // the page ("zavlin://changed" with "<family>@<version>") and rebuilds the menu. A switch that
    // stops before writing (no such version any more, say) changes nothing and tells no one; one
    // whose save or rehash fails still tells the page and rebuilds. Failures are noted on
    // standard error; a wait for another zavlin process's lock shows as a command's does
    // (commands/frame/lock_wait_events.hpp). Other ids are ignored.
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
    // Set when the app ends: the switches' waits for a lock are called off.
    std::atomic<bool> m_ending{false};
    // Last: its switches request rebuilds and read m_ending until they end.
    WorkerPool m_switches{1};
};

}  // namespace zavlin::gui
