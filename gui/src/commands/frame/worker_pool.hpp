#pragma once
// WorkerPool: the threads on which the desktop commands run their blocking bodies. A task starts
// at once on an idle thread, or on a new one while fewer than the maximum exist, so commands do
// not wait for each other; only beyond the maximum do tasks queue.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "util/expected.hpp"

namespace zavlin::gui {

class WorkerPool {
public:
    explicit WorkerPool(std::size_t max_threads);
    // Runs every task already submitted, then joins the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues `task`. The system's reason when no thread exists and none can be started; the task
    // is then dropped. An exception that escapes a task is swallowed: the thread goes on.
    Expected<void, std::string> submit(std::function<void()> task);

private:
    void work();

    const std::size_t m_max_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_stopping = false;
};

}  // namespace zavlin::gui
