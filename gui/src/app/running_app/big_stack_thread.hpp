#pragma once
// Running one piece of start-up work on a thread with a large stack while the caller waits.

#include <cstddef>
#include <functional>
#include <string>

#include "util/expected.hpp"

namespace zavlin::gui {

inline constexpr std::size_t k_startup_stack_bytes = 8 * 1024 * 1024;

struct ThreadFailure {
    enum class Kind { NotCreated, Abnormal };
    Kind kind;
    std::string what;  // the system's or the exception's description
};

// Runs `task` on a new thread whose stack holds `stack_bytes` and waits for it to finish. Fails
// with NotCreated when the thread cannot be made, and with Abnormal when `task` throws.
Expected<void, ThreadFailure> run_with_stack(std::size_t stack_bytes,
                                             const std::function<void()>& task);

}  // namespace zavlin::gui
