#pragma once
// The signals that ask a program to end (SIGINT, SIGTERM, SIGHUP) taken on the main loop, so that
// they end the app as the tray's "Quit" does: the loop stops and the app is taken down in order,
// its commands' waits for a lock called off and the tray icon's files removed. Main thread only.

#include <glib.h>

#include <array>
#include <functional>

namespace zavlin::gui {

class QuitSignals {
public:
    // Runs `quit` on the main loop whenever one of the signals arrives, from now on.
    explicit QuitSignals(std::function<void()> quit);
    // Stops watching: the signals have their default effect again.
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    static gboolean on_signal(gpointer self);

    std::function<void()> m_quit;
    std::array<guint, 3> m_sources{};
};

}  // namespace zavlin::gui
