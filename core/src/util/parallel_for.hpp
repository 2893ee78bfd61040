#pragma once
// A loop whose iterations run on several threads at once.

#include <cstddef>
#include <functional>

namespace zavlin {

// Calls `body(i)` for every i in [0, count), spread over up to one thread per processor this
// process may run on (the calling thread among them), and returns when all calls are done. The
// calls must not depend on one another. When a call throws, no further calls start, and the
// first exception is rethrown here once the running ones have returned.
void parallel_for(std::size_t count, const std::function<void(std::size_t)>& body);

// The number of processors this process may run on (its CPU affinity), at least 1.
unsigned usable_processors();

}  // namespace zavlin
