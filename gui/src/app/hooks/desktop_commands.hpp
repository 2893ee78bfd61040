#pragma once
// The desktop app's command layer: the page's `core.invoke` requests handed to the headless
// dispatcher (commands/command_dispatcher.hpp), whose answers go back through the request's
// Responder, and the host through which the commands reach the app.

#include <functional>
#include <memory>
#include <string>

#include "app/bridge/invoke_handler.hpp"
#include "app/running_app/app_handle.hpp"
#include "commands/command_dispatcher.hpp"
#include "commands/command_host.hpp"

namespace zavlin::gui {

// Asks for the tray's menu and title to be rebuilt (main thread; the rebuild itself may finish
// later). An empty one does nothing.
using TrayRebuild = std::function<void(AppHandle)>;

// The commands' view of the running app: events through the AppHandle, the tray through
// `rebuild_tray`, paths shown by the file manager, this build's version and self-updater.
class AppCommandHost final : public CommandHost {
public:
    AppCommandHost(AppHandle app, TrayRebuild rebuild_tray)
        : m_app(std::move(app)), m_rebuild_tray(std::move(rebuild_tray)) {}

    void emit(std::string_view event, const nlohmann::json& payload) override;
    void rebuild_tray() override;
    std::optional<std::string> reveal(const std::filesystem::path& path) override;
    std::string app_version() const override;
    Result<Updater> make_updater() override;
    Result<void> restart(const Updater& updater) override;

private:
    AppHandle m_app;
    TrayRebuild m_rebuild_tray;
};

// The invoke handler the app installs: every command of the dispatcher's table.
class DesktopCommands final : public InvokeHandler {
public:
    DesktopCommands(AppHandle app, TrayRebuild rebuild_tray);
    // Waits for the commands still running (an install finishes before the app ends).
    ~DesktopCommands() override = default;

    bool dispatch(std::string name, nlohmann::json args, Responder responder) override;

private:
    AppCommandHost m_host;  // before the dispatcher, which uses it until it is gone
    CommandDispatcher m_dispatcher;
};

}  // namespace zavlin::gui
