#pragma once
// RecordingHost: a CommandHost in memory, for the harness program and the tests. It keeps every
// event, tray rebuild, revealed path and restart it is asked for, and hands events on as they
// come; its updater is the real one, configured like the app's (update/updater.hpp).

#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_host.hpp"

namespace zavlin::gui {

struct RecordedEvent {
    std::string event;
    nlohmann::json payload;

    bool operator==(const RecordedEvent&) const = default;
};

class RecordingHost final : public CommandHost {
public:
    // Called for every event as it is emitted, on the emitting thread.
    using EventSink = std::function<void(const RecordedEvent&)>;
    // Makes the updater; the default builds the app's updater for `version`.
    using UpdaterFactory = std::function<Result<Updater>()>;

    explicit RecordingHost(std::string version, EventSink sink = {});

    void emit(std::string_view event, const nlohmann::json& payload) override;
    void rebuild_tray() override;
    std::optional<std::string> reveal(const std::filesystem::path& path) override;
    std::string app_version() const override { return m_version; }
    Result<Updater> make_updater() override;
    // Records the restart and returns ok: there is no app to replace.
    Result<void> restart(const Updater& updater) override;

    void set_updater_factory(UpdaterFactory factory) { m_updater_factory = std::move(factory); }

    // What was asked so far.
    std::vector<RecordedEvent> events() const;
    std::vector<std::filesystem::path> revealed() const;
    int tray_rebuilds() const;
    int restarts() const;

private:
    const std::string m_version;
    const EventSink m_sink;
    UpdaterFactory m_updater_factory;
    mutable std::mutex m_mutex;
    std::vector<RecordedEvent> m_events;
    std::vector<std::filesystem::path> m_revealed;
    int m_tray_rebuilds = 0;
    int m_restarts = 0;
};

}  // namespace zavlin::gui
