#pragma once
// CommandHost: everything the desktop commands need of the app that runs them, and nothing more.
// The desktop app implements it over its window, tray and file manager; the harness program and
// the tests implement it in memory and record what it was asked.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "error/core_error.hpp"
#include "update/updater.hpp"

namespace zavlin::gui {

class CommandHost {
public:
    virtual ~CommandHost() = default;

    // Sends `payload` to every listener of `event` ("zavlin://install-progress"). Any thread.
    virtual void emit(std::string_view event, const nlohmann::json& payload) = 0;

    // Rebuilds the tray's menu and title from the home folder as it is now. Called on the thread
    // that delivers requests (the main thread); a failure stays inside it.
    virtual void rebuild_tray() = 0;

    // Shows `path` (absolute, existing) in the file manager, without opening or running it. The
    // reason when that cannot even be started. Called on the thread that delivers requests.
    virtual std::optional<std::string> reveal(const std::filesystem::path& path) = 0;

    // The running app's semantic version.
    virtual std::string app_version() const = 0;

    // A self-updater for the running app (update/updater.hpp), or why there is none.
    virtual Result<Updater> make_updater() = 0;

    // Ends the app and starts the version `updater` installed. In the app it returns only when
    // that fails, with the error; a host without a process of its own to replace (the harness)
    // records the request and returns ok.
    virtual Result<void> restart(const Updater& updater) = 0;
};

}  // namespace zavlin::gui
