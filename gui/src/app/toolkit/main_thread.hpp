#pragma once
// Handing work to the thread that runs the window system's main loop.

#include <functional>

namespace zavlin::gui {

// Queues `task` to run on the main loop, from any thread (also from the main thread itself, which
// then runs it on its next iteration). An exception that escapes the task is reported on standard
// error and goes no further.
void run_on_main(std::function<void()> task);

}  // namespace zavlin::gui
