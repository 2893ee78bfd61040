#include "util/parallel_for.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zavlin {
namespace {

TEST(ParallelFor, CallsEveryIndexOnce) {
    for (const std::size_t count : {0u, 1u, 3u, 1000u}) {
        std::vector<std::atomic<int>> calls(count);
        parallel_for(count, [&](std::size_t i) { ++calls[i]; });
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(calls[i], 1) << count << " at " << i;
    }
    EXPECT_GE(usable_processors(), 1u);
}

TEST(ParallelFor, AThrowStopsTheLoopAndIsRethrown) {
    std::atomic<std::size_t> calls{0};
    const auto run = [&] {
        parallel_for(100000, [&](std::size_t i) {
            ++calls;
            if (i == 10) throw std::runtime_error("index 10");
            // Slow enough that the whole range would take seconds: a loop that goes on after
            // the throw shows, even when the throwing thread is held up on a busy machine.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        });
    };
    EXPECT_THROW(
        try { run(); } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "index 10");
            throw;
        },
        std::runtime_error);
    EXPECT_LT(calls, 100000u);
}

}  // namespace
}  // namespace zavlin
