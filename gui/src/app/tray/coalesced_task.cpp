/*
 * Runs `m_job` on one background thread, made on the first `request`; requests that arrive while a
 * run is under way fold into one further run, because `m_requested` is a flag and not a count. The
 * destructor sets `m_stopping`, wakes the thread and joins it, waiting out a run in progress. A
 * request after that is dropped. A job that throws is reported on standard error, and the thread
 * keeps serving requests.
 */
#include "app/tray/coalesced_task.hpp"

#include <exception>
#include <string>
#include <system_error>

#include "console/stderr_writer.hpp"

namespace zavlin::gui {

CoalescedTask::~CoalescedTask() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
}

void CoalescedTask::request() {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        m_requested = true;
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread([this] { work(); });
            } catch (const std::system_error& error) {
                // Cleared so that a later request tries again to start the thread.
                m_requested = false;
                print_escaped(std::string("cannot start a thread: ") + error.what() + "\n");
                return;
            }
        }
    }
    m_wake.notify_one();
}

void CoalescedTask::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_requested || m_stopping; });
        // Stopping is checked first, so a request still pending when the destructor runs gets no
        // run.
        if (m_stopping) return;
        // Requests from here on ask for the next run.
        m_requested = false;
        lock.unlock();
        try {
            m_job();
        } catch (const std::exception& error) {
            print_escaped(std::string(error.what()) + "\n");
        } catch (...) {
            print_escaped("unexpected failure of a background task\n");
        }
        lock.lock();
    }
}

}  // namespace zavlin::gui
