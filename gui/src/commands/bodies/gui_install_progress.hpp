#pragma once
// GuiInstallProgress: an install's download progress as "zavlin://install-progress" events, each
// carrying {"done", "downloaded", "label", "total"} (total null when the server sent no length).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_host.hpp"
#include "install/install_progress.hpp"

namespace zavlin::gui {

inline constexpr std::string_view k_install_progress_event = "zavlin://install-progress";

class GuiInstallProgress final : public InstallProgress {
public:
    explicit GuiInstallProgress(CommandHost& host) : m_host(host) {}

    // Keeps the label and total, then sends 0 bytes, not done.
    void start(std::string_view label, std::optional<std::uint64_t> total) override;
    // Sends the bytes so far, not done.
    void advance(std::uint64_t downloaded) override;
    // Sends the total (0 without one), done.
    void finish() override;

private:
    // A failed emission is ignored: it must not end the download.
    void emit(std::uint64_t downloaded, bool done) noexcept;

    CommandHost& m_host;
    std::string m_label;
    std::optional<std::uint64_t> m_total;
};

}  // namespace zavlin::gui
