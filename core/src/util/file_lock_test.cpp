#include "util/file_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

// A second holder, even a thread of the same process, waits until the first lets go.
TEST(FileLock, ExcludesOtherThreadsUntilReleased) {
    const test_support::TempDir dir;
    const fs::path path = dir / "home" / "projects.json.lock";
    std::atomic<bool> second_holds{false};
    std::thread second;
    {
        auto first = FileLock::acquire(path);
        ASSERT_TRUE(first) << first.error().message();
        struct ::stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);

        second = std::thread([&] {
            auto lock = FileLock::acquire(path);
            EXPECT_TRUE(lock);
            second_holds = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(second_holds.load());
    }
    second.join();
    EXPECT_TRUE(second_holds.load());
}

// Notes what it is told of its thread's waits, in order; calls them off once `abandon` is set.
class NotingSink final : public LockWaitSink {
public:
    void waiting(const fs::path& lock_file) override {
        note("waiting for " + lock_file.filename().string());
        m_first_wait.set_value();
    }
    void wait_over(const fs::path& lock_file) override {
        note("over for " + lock_file.filename().string());
    }
    bool abandoned() const override { return abandon.load(); }

    // Blocks until the first wait has been told.
    void await_first_wait() { m_first_wait_told.wait(); }
    std::vector<std::string> told() {
        const std::lock_guard hold(m_mutex);
        return m_told;
    }

    std::atomic<bool> abandon{false};

private:
    void note(std::string line) {
        const std::lock_guard hold(m_mutex);
        m_told.push_back(std::move(line));
    }

    std::promise<void> m_first_wait;
    std::shared_future<void> m_first_wait_told = m_first_wait.get_future().share();
    std::mutex m_mutex;
    std::vector<std::string> m_told;
};

// A busy lock is given up at once when it is not to be waited for; a waiter tells its sink once
// that it waits, gets the lock when the holder lets go, and tells that the wait is over.
TEST(FileLock, BusyLockIsSkippedOrWaitedForSayingSoOnce) {
    const test_support::TempDir dir;
    const fs::path path = dir / "config.json.lock";
    auto holder = std::make_optional(FileLock::acquire(path));
    ASSERT_TRUE(*holder);

    std::thread([&] {
        const auto skipped = FileLock::acquire(path, LockWait::skip_when_busy);
        ASSERT_FALSE(skipped);
        EXPECT_EQ(skipped.error().code, std::errc::operation_would_block);
    }).join();

    NotingSink sink;
    auto waiter = std::async(std::launch::async, [&] {
        const LockWaitScope told(sink);
        return FileLock::acquire(path).has_value();
    });
    sink.await_first_wait();
    holder.reset();
    EXPECT_TRUE(waiter.get());
    EXPECT_EQ(sink.told(), (std::vector<std::string>{"waiting for config.json.lock",
                                                     "over for config.json.lock"}));
}

// A sink that calls the waits off ends a wait under way, and one not yet begun, with ECANCELED;
// a lock that is free is still taken.
TEST(FileLock, AWaitCalledOffGivesUp) {
    const test_support::TempDir dir;
    const fs::path path = dir / "projects.json.lock";
    auto holder = FileLock::acquire(path);
    ASSERT_TRUE(holder);

    NotingSink sink;
    auto waiter = std::async(std::launch::async, [&] {
        const LockWaitScope told(sink);
        auto during = FileLock::acquire(path);
        auto after = FileLock::acquire(path);
        const auto free = FileLock::acquire(dir / "config.json.lock");
        return std::vector<bool>{!during && during.error().code == std::errc::operation_canceled,
                                 !after && after.error().code == std::errc::operation_canceled,
                                 !free && free.error().code == std::errc::operation_canceled};
    });
    sink.await_first_wait();
    sink.abandon = true;
    EXPECT_EQ(waiter.get(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(sink.told(), (std::vector<std::string>{"waiting for projects.json.lock",
                                                     "over for projects.json.lock"}));

    // Work that holds a lock already finishes its read-modify-write: it takes a free one.
    std::thread([&] {
        const LockWaitScope told(sink);
        sink.abandon = false;
        const auto first = FileLock::acquire(dir / "config.json.lock");
        ASSERT_TRUE(first);
        sink.abandon = true;
        EXPECT_TRUE(FileLock::acquire(dir / "shim.db.lock"));
    }).join();
}

// A thread takes a lock it holds again at once; the others wait for the outer one.
TEST(FileLock, TheHoldingThreadTakesItAgain) {
    const test_support::TempDir dir;
    const fs::path path = dir / "projects.json.lock";
    std::optional<FileLock> outer(*FileLock::acquire(path));
    {
        const auto inner = FileLock::acquire(path, LockWait::skip_when_busy);
        EXPECT_TRUE(inner);
    }
    std::thread([&] { EXPECT_FALSE(FileLock::acquire(path, LockWait::skip_when_busy)); }).join();
    outer.reset();
    std::thread([&] { EXPECT_TRUE(FileLock::acquire(path, LockWait::skip_when_busy)); }).join();
}

TEST(FileLock, NeverThroughALinkNorWhereTheFileCannotBeMade) {
    const test_support::TempDir dir;
    test_support::write_text(dir / "file", "x");
    const auto below_a_file = FileLock::acquire(dir / "file" / "x.lock");
    ASSERT_FALSE(below_a_file);
    EXPECT_EQ(below_a_file.error().code, std::errc::not_a_directory);

    // A link to a file, or to where one would be made: neither is opened nor created.
    fs::create_symlink(dir / "file", dir / "to-file.lock");
    fs::create_symlink(dir / "nothing", dir / "dangling.lock");
    for (const char* name : {"to-file.lock", "dangling.lock"}) {
        const auto lock = FileLock::acquire(dir / name);
        ASSERT_FALSE(lock) << name;
        EXPECT_EQ(lock.error().code, std::errc::too_many_symbolic_link_levels) << name;
    }
    EXPECT_EQ(test_support::read_text(dir / "file"), "x");
    EXPECT_FALSE(fs::exists(dir / "nothing"));
}

}  // namespace
}  // namespace zavlin
