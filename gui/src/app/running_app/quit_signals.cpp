#include "app/running_app/quit_signals.hpp"

#include <glib-unix.h>
#include <signal.h>

#include <cstddef>

namespace zavlin::gui {

QuitSignals::QuitSignals(std::function<void()> quit) : m_quit(std::move(quit)) {
    constexpr std::array<int, 3> k_signals = {SIGINT, SIGTERM, SIGHUP};
    for (std::size_t i = 0; i < k_signals.size(); ++i)
        m_sources[i] = g_unix_signal_add(k_signals[i], on_signal, this);
}

QuitSignals::~QuitSignals() {
    for (const guint source : m_sources) g_source_remove(source);
}

gboolean QuitSignals::on_signal(gpointer self) {
    static_cast<QuitSignals*>(self)->m_quit();
    return G_SOURCE_CONTINUE;
}

}  // namespace zavlin::gui
