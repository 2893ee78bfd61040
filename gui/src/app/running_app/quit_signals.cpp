#include "app/running_app/quit_signals.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#include "util/interrupt_scope.hpp"

namespace zavlin::gui {
namespace {

constexpr std::array<int, 3> k_signals = {SIGINT, SIGTERM, SIGHUP};

// The pipe through which the handler wakes the main loop. Made once and kept for the life of the
// process, so that a handler still running while its QuitSignals goes never writes into a
// descriptor that was closed (and perhaps reused).
struct WakePipe {
    int read = -1;
    int write = -1;
};

const WakePipe& wake_pipe() {
    static const WakePipe pipe = [] {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return WakePipe{};
        return WakePipe{ends[0], ends[1]};
    }();
    return pipe;
}

void drain(int fd) {
    char bytes[64];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
}

// The pipe's writing end, read by the handler (a lock-free load is async-signal-safe).
std::atomic<int> g_wake_fd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void on_quit_signal(int) {
    const int saved = errno;
    request_interrupt();
    // A full pipe already holds a wake; the byte is not needed then.
    const char byte = 0;
    (void)!::write(g_wake_fd.load(), &byte, 1);
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> quit) : m_quit(std::move(quit)) {
    const WakePipe& pipe = wake_pipe();
    if (pipe.read < 0) return;
    drain(pipe.read);  // a wake left by an earlier QuitSignals is not this one's
    g_wake_fd = pipe.write;
    m_source = g_unix_fd_add(pipe.read, G_IO_IN, on_wake, this);

    struct sigaction ours {};
    ours.sa_handler = on_quit_signal;
    sigemptyset(&ours.sa_mask);
    // Interrupted system calls resume; the work notices the request at its next check.
    ours.sa_flags = SA_RESTART;
    // A signal ignored when the app started (SIGHUP under nohup, SIGINT from a script that
    // ignores it) stays ignored, as the command line leaves it.
    for (std::size_t i = 0; i < k_signals.size(); ++i) {
        m_taken[i] = ::sigaction(k_signals[i], nullptr, &m_previous[i]) == 0 &&
                     !ignores_signal(m_previous[i]) &&
                     ::sigaction(k_signals[i], &ours, nullptr) == 0;
    }
}

QuitSignals::~QuitSignals() {
    for (std::size_t i = 0; i < k_signals.size(); ++i)
        if (m_taken[i]) ::sigaction(k_signals[i], &m_previous[i], nullptr);
    if (m_source != 0) g_source_remove(m_source);
}

gboolean QuitSignals::on_wake(gint fd, GIOCondition, gpointer self) {
    drain(fd);
    static_cast<QuitSignals*>(self)->m_quit();
    return G_SOURCE_CONTINUE;
}

}  // namespace zavlin::gui
