#pragma once
// Handing work to the thread that runs the window system's main loop.

#include <functional>

namespace zavlin::gui {

// Runs `task` on the main loop: at once when called there, else queued from any thread. An
// exception that escapes the task is reported on standard error and goes no further.
void run_on_main(std::function<void()> task);

}  // namespace zavlin::gui
