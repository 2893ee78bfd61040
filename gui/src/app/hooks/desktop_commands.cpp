/*
 * AppCommandHost turns the command dispatcher's requests into app events, tray rebuilds,
 * file-manager reveals and updater restarts. DesktopCommands passes each command's answer on to
 * the page's Responder.
 */
#include "app/hooks/desktop_commands.hpp"

#include "app/hooks/file_manager.hpp"

namespace zavlin::gui {

void AppCommandHost::emit(std::string_view event, const nlohmann::json& payload) {
    m_app.emit(std::string(event), payload);
}

void AppCommandHost::rebuild_tray() {
    // With no rebuild function given, the call does nothing.
    if (m_rebuild_tray) m_rebuild_tray(m_app);
}

std::optional<std::string> AppCommandHost::reveal(const std::filesystem::path& path) {
    return reveal_in_file_manager(path);
}

std::string AppCommandHost::app_version() const {
    return ZAVLIN_VERSION;
}

Result<Updater> AppCommandHost::make_updater() {
    auto config = build_update_config(app_version());
    if (!config) return std::move(config).error();
    return Updater::make(std::move(*config));
}

Result<void> AppCommandHost::restart(const Updater& updater) {
    Result<void> failed;
    m_app.replace_process([&] { failed = updater.restart(); });
    return failed;
}

// m_dispatcher is given m_host, so m_host must be constructed before it.
DesktopCommands::DesktopCommands(AppHandle app, TrayRebuild rebuild_tray)
    : m_host(std::move(app), std::move(rebuild_tray)), m_dispatcher(m_host) {}

bool DesktopCommands::dispatch(std::string name, nlohmann::json args, Responder responder) {
    // The callback owns a copy of the responder. On success the text goes to the page as JSON,
    // unparsed; on failure it goes as plain error text. If the callback is dropped uncalled, the
    // responder's destructor rejects the request.
    return m_dispatcher.dispatch(name, std::move(args), [responder](CommandAnswer answer) {
        if (answer.ok())
            responder.resolve_json_text(answer.text);
        else
            responder.reject(answer.text);
    });
}

}  // namespace zavlin::gui
