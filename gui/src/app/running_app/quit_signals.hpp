#pragma once
// The signals that ask a program to end (SIGINT, SIGTERM, SIGHUP), taken so that they end the app
// as the tray's "Quit" does. The moment one arrives, the handler asks all running work to wind
// down (request_interrupt, util/interrupt_scope.hpp), before the main loop even hears of it, so
// that no step which checks for that request is taken after the signal; then the main loop runs
// `quit`. While an InterruptScope is open the scope takes the signal first and hands it on when
// it closes. A signal that was ignored when they are taken stays ignored. Main thread only; one
// at a time.

#include <glib.h>
#include <signal.h>

#include <array>
#include <functional>

namespace zavlin::gui {

class QuitSignals {
public:
    // Takes the signals that are not ignored from now on. When no pipe can be made to wake the
    // main loop, they keep their earlier effect.
    explicit QuitSignals(std::function<void()> quit);
    // Gives the signals back to what they did before.
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    static gboolean on_wake(gint fd, GIOCondition condition, gpointer self);

    std::function<void()> m_quit;
    guint m_source = 0;
    std::array<bool, 3> m_taken{};
    std::array<struct sigaction, 3> m_previous{};
};

}  // namespace zavlin::gui
