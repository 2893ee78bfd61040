/*
 * A mutex guards both flags: wait sets reached before blocking on the condition variable, and open
 * sets open under the lock before waking every waiter.
 */
#include "testing/gate.hpp"

#include <chrono>

namespace zavlin::test_support {

void Gate::wait() {
    std::unique_lock lock(m_mutex);
    m_reached = true;
    m_changed.wait_for(lock, std::chrono::minutes(1), [this] { return m_open; });
}

void Gate::open() {
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
    }
    m_changed.notify_all();
}

bool Gate::reached() const {
    const std::lock_guard lock(m_mutex);
    return m_reached;
}

}  // namespace zavlin::test_support
