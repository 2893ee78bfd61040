/*
 * Runs a loop body over many indices on threads started for each call, as many as the processors
 * the process may use. Threads take indices from a shared counter, and the first exception stops
 * new work.
 */
#include "util/parallel_for.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace zavlin {

unsigned usable_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    return std::max(std::thread::hardware_concurrency(), 1u);
}

void parallel_for(std::size_t count, const std::function<void(std::size_t)>& body) {
    if (count == 0) return;
    // Each thread takes the next index until none are left: iterations of uneven cost spread
    // themselves over the threads.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr first_error;
    std::mutex error_mutex;
    const auto work = [&] {
        // next++ is an atomic fetch-and-add, so each index goes to one thread only; after a
        // failure, threads stop taking new indices.
        for (std::size_t i = next++; i < count && !failed; i = next++) {
            try {
                body(i);
            } catch (...) {
                const std::lock_guard lock(error_mutex);
                if (!first_error) first_error = std::current_exception();
                failed = true;
            }
        }
    };
    // No more threads than indices: a count of 3 on 8 processors runs the caller and 2 helpers.
    const std::size_t threads = std::min<std::size_t>(usable_processors(), count);
    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    // A jthread joins when destroyed, so every helper has returned before first_error is read.
    helpers.clear();  // joins
    if (first_error) std::rethrow_exception(first_error);
}

}  // namespace zavlin
