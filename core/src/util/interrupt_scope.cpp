#include "util/interrupt_scope.hpp"

#include <signal.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

namespace zavlin {
namespace {

constexpr std::array<int, 3> k_signals = {SIGINT, SIGTERM, SIGHUP};

// The signal that arrived, 0 for none. Lock-free, so the handler may store into it.
std::atomic<int> g_caught{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Set for good by request_interrupt().
std::atomic<bool> g_requested{false};

std::mutex g_mutex;
int g_open_scopes = 0;
std::array<struct sigaction, k_signals.size()> g_previous{};
std::array<bool, k_signals.size()> g_handled{};
// Whether the signal's earlier disposition is a handler of the program's own. Written before the
// scope's handler is installed, so the handler reads it safely.
std::array<bool, k_signals.size()> g_program_handles{};

extern "C" void note_signal(int signal) {
    g_caught.store(signal);
    for (std::size_t i = 0; i < k_signals.size(); ++i)
        if (k_signals[i] == signal && g_program_handles[i]) g_requested.store(true);
}

bool is_default(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

}  // namespace

bool ignores_signal(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

InterruptScope::InterruptScope() {
    const std::lock_guard lock(g_mutex);
    if (g_open_scopes++ > 0) return;
    g_caught.store(0);
    struct sigaction ours {};
    ours.sa_handler = note_signal;
    sigemptyset(&ours.sa_mask);
    // Interrupted system calls resume; the work notices the flag at its next check.
    ours.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < k_signals.size(); ++i) {
        const bool known = ::sigaction(k_signals[i], nullptr, &g_previous[i]) == 0;
        g_program_handles[i] =
            known && !ignores_signal(g_previous[i]) && !is_default(g_previous[i]);
        g_handled[i] = known && !ignores_signal(g_previous[i]) &&
                       ::sigaction(k_signals[i], &ours, nullptr) == 0;
    }
}

InterruptScope::~InterruptScope() {
    const std::lock_guard lock(g_mutex);
    if (--g_open_scopes > 0) return;
    for (std::size_t i = 0; i < k_signals.size(); ++i) {
        if (g_handled[i]) ::sigaction(k_signals[i], &g_previous[i], nullptr);
    }
    // What the signal would have done, done now that the work has cleaned up.
    if (const int caught = g_caught.exchange(0); caught != 0) ::raise(caught);
}

bool interrupt_requested() {
    return g_caught.load() != 0 || g_requested.load();
}

bool ending_requested() {
    return g_requested.load();
}

void request_interrupt() {
    g_requested.store(true);
}

}  // namespace zavlin
