#include "util/file_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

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

std::atomic<int> g_notices{0};
std::promise<fs::path> g_first_notice;

void count_notice(const fs::path& lock_file) {
    if (g_notices.fetch_add(1) == 0) g_first_notice.set_value(lock_file);
}

// A busy lock is given up at once when it is not to be waited for; a waiter says so once, and
// gets it when the holder lets go.
TEST(FileLock, BusyLockIsSkippedOrWaitedForSayingSoOnce) {
    const test_support::TempDir dir;
    const fs::path path = dir / "config.json.lock";
    set_lock_wait_notice(count_notice);
    auto holder = std::make_optional(FileLock::acquire(path));
    ASSERT_TRUE(*holder);

    std::thread([&] {
        const auto skipped = FileLock::acquire(path, LockWait::skip_when_busy);
        ASSERT_FALSE(skipped);
        EXPECT_EQ(skipped.error().code, std::errc::operation_would_block);
    }).join();

    auto waiter =
        std::async(std::launch::async, [&] { return FileLock::acquire(path).has_value(); });
    EXPECT_EQ(g_first_notice.get_future().get(), path);
    holder.reset();
    EXPECT_TRUE(waiter.get());
    EXPECT_EQ(g_notices.load(), 1);
    set_lock_wait_notice(nullptr);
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
