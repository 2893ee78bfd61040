/*
 * Records what commands ask of the host, each record kept under one mutex, and hands every event
 * to an optional sink. The updater comes from a replaceable factory; the default one builds the
 * update configuration for the host's version.
 */
#include "commands/harness/recording_host.hpp"

namespace zavlin::gui {

RecordingHost::RecordingHost(std::string version, EventSink sink)
    : m_version(std::move(version)), m_sink(std::move(sink)) {
    // The lambda captures this and reads m_version on each call; a configuration error is returned
    // as it is, and no updater is made.
    m_updater_factory = [this]() -> Result<Updater> {
        auto config = build_update_config(m_version);
        if (!config) return std::move(config).error();
        return Updater::make(std::move(*config));
    };
}

void RecordingHost::emit(std::string_view event, const nlohmann::json& payload) {
    RecordedEvent recorded{std::string(event), payload};
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(recorded);
    }
    // The sink runs after the lock is released, so it does not block other threads' recording;
    // under concurrent emits it may see events in another order than they were stored.
    if (m_sink) m_sink(recorded);
}

void RecordingHost::rebuild_tray() {
    std::lock_guard lock(m_mutex);
    ++m_tray_rebuilds;
}

std::optional<std::string> RecordingHost::reveal(const std::filesystem::path& path) {
    std::lock_guard lock(m_mutex);
    m_revealed.push_back(path);
    // Never fails: the path is only noted.
    return std::nullopt;
}

Result<Updater> RecordingHost::make_updater() {
    return m_updater_factory();
}

Result<void> RecordingHost::restart(const Updater&) {
    std::lock_guard lock(m_mutex);
    ++m_restarts;
    return {};
}

std::vector<RecordedEvent> RecordingHost::events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<std::filesystem::path> RecordingHost::revealed() const {
    std::lock_guard lock(m_mutex);
    return m_revealed;
}

int RecordingHost::tray_rebuilds() const {
    std::lock_guard lock(m_mutex);
    return m_tray_rebuilds;
}

int RecordingHost::restarts() const {
    std::lock_guard lock(m_mutex);
    return m_restarts;
}

}  // namespace zavlin::gui
