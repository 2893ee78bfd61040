#include "commands/bodies/gui_install_progress.hpp"

namespace zavlin::gui {

void GuiInstallProgress::start(std::string_view label, std::optional<std::uint64_t> total) {
    m_label = std::string(label);
    m_total = total;
    emit(0, false);
}

void GuiInstallProgress::advance(std::uint64_t downloaded) {
    emit(downloaded, false);
}

void GuiInstallProgress::finish() {
    emit(m_total.value_or(0), true);
}

void GuiInstallProgress::emit(std::uint64_t downloaded, bool done) noexcept {
    try {
        nlohmann::json payload = {
            {"done", done}, {"downloaded", downloaded}, {"label", m_label}, {"total", nullptr}};
        if (m_total) payload["total"] = *m_total;
        m_host.emit(k_install_progress_event, payload);
    } catch (...) {
        // The progress is only shown; the install goes on without this event.
    }
}

}  // namespace zavlin::gui
