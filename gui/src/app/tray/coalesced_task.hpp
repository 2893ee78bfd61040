#pragma once
// CoalescedTask: one job run on a thread of its own whenever it is requested, never two runs at
// once. Requests that arrive while the job runs ask for exactly one more run after it, however
// many they are, so the last request is always followed by a whole run.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zavlin::gui {

class CoalescedTask {
public:
    // `job` runs on the task's thread; an exception that escapes it is reported on standard error
    // and the thread goes on.
    explicit CoalescedTask(std::function<void()> job) : m_job(std::move(job)) {}
    // Waits for the run in progress; a run still only requested is dropped.
    ~CoalescedTask();
    CoalescedTask(const CoalescedTask&) = delete;
    CoalescedTask& operator=(const CoalescedTask&) = delete;

    // Asks for a run, from any thread; returns at once. The thread is started on the first
    // request; when it cannot be, the reason goes to standard error and the request is dropped.
    void request();

private:
    void work();

    const std::function<void()> m_job;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace zavlin::gui
