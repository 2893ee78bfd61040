#include "util/file_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

// A second holder, even a thread of the same process, waits until the first lets go.
TEST(FileLock, ExcludesOtherThreadsUntilReleased) {
    const testing::TempDir dir;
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

TEST(FileLock, FailsWhereTheFileCannotBeMade) {
    const testing::TempDir dir;
    testing::write_text(dir / "file", "x");
    const auto lock = FileLock::acquire(dir / "file" / "x.lock");
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().code, std::errc::not_a_directory);
}

}  // namespace
}  // namespace zavlin
