#include "app/tray/coalesced_task.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace zavlin::gui {
namespace {

using namespace std::chrono_literals;

// A job that counts its runs and, while `held`, waits inside a run until released.
class HeldJob {
public:
    void run() {
        std::unique_lock lock(m_mutex);
        ++m_started;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_held; });
        ++m_finished;
        m_changed.notify_all();
    }
    void hold(bool held) {
        std::lock_guard lock(m_mutex);
        m_held = held;
        m_changed.notify_all();
    }
    // Waits until `count` runs have started (or finished); false after 10 s.
    bool started(int count) {
        return wait([&] { return m_started >= count; });
    }
    bool finished(int count) {
        return wait([&] { return m_finished >= count; });
    }
    int runs() {
        std::lock_guard lock(m_mutex);
        return m_started;
    }

private:
    template <class Predicate>
    bool wait(Predicate done) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, done);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = true;
    int m_started = 0;
    int m_finished = 0;
};

TEST(CoalescedTask, RequestsDuringARunLeadToExactlyOneMore) {
    HeldJob job;
    CoalescedTask task([&] { job.run(); });
    task.request();
    ASSERT_TRUE(job.started(1));
    for (int i = 0; i < 5; ++i) task.request();
    job.hold(false);
    ASSERT_TRUE(job.finished(2));
    // Nothing more was asked, so nothing more runs.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(job.runs(), 2);

    // A later request runs again.
    task.request();
    ASSERT_TRUE(job.finished(3));
    EXPECT_EQ(job.runs(), 3);
}

TEST(CoalescedTask, AFailingRunDoesNotEndTheTask) {
    int runs = 0;
    std::mutex mutex;
    std::condition_variable ran;
    CoalescedTask task([&] {
        std::lock_guard lock(mutex);
        ++runs;
        ran.notify_all();
        if (runs == 1) throw std::runtime_error("the menu could not be built");
    });
    ::testing::internal::CaptureStderr();
    for (int expected = 1; expected <= 2; ++expected) {
        task.request();
        std::unique_lock lock(mutex);
        ASSERT_TRUE(ran.wait_for(lock, 10s, [&] { return runs == expected; }));
    }
    // The second run came after the first one's failure was reported.
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, "zavlin-gui: the menu could not be built\n");
}

TEST(CoalescedTask, EndsAfterTheRunInProgress) {
    HeldJob job;
    std::thread release;
    {
        CoalescedTask task([&] { job.run(); });
        task.request();
        ASSERT_TRUE(job.started(1));
        task.request();  // only requested when the task ends: dropped
        release = std::thread([&] {
            std::this_thread::sleep_for(50ms);
            job.hold(false);
        });
    }
    release.join();
    EXPECT_EQ(job.runs(), 1);
}

}  // namespace
}  // namespace zavlin::gui
