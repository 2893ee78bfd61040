#include "commands/frame/worker_pool.hpp"

#include <system_error>

namespace zavlin::gui {

WorkerPool::WorkerPool(std::size_t max_threads)
    : m_max_threads(max_threads == 0 ? 1 : max_threads) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

Expected<void, std::string> WorkerPool::submit(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(task));
        // Idle threads that were woken but have not taken a task yet are already spoken for.
        if (m_queue.size() > m_idle && m_threads.size() < m_max_threads) {
            try {
                m_threads.emplace_back([this] { work(); });
            } catch (const std::system_error& error) {
                if (m_threads.empty()) {
                    m_queue.pop_back();
                    return Unexpected<std::string>(error.what());
                }
            }
        }
    }
    m_wake.notify_one();
    return {};
}

void WorkerPool::work() {
    std::unique_lock lock(m_mutex);
    while (true) {
        ++m_idle;
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        --m_idle;
        if (m_queue.empty()) return;  // stopping, and nothing left to run
        std::function<void()> task = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        try {
            task();
        } catch (...) {
            // The dispatcher's tasks answer their own failures; nothing else may end the thread.
        }
        lock.lock();
    }
}

}  // namespace zavlin::gui
