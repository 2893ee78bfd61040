#include "app/shell/main_thread.hpp"

#include <glib.h>

#include <cstdio>
#include <exception>

namespace zavlin::gui {
namespace {

gboolean run_task(gpointer data) {
    // Exceptions must not unwind into the main loop.
    try {
        (*static_cast<std::function<void()>*>(data))();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zavlin-gui: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "zavlin-gui: unexpected failure on the main loop\n");
    }
    return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void run_on_main(std::function<void()> task) {
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_task,
                               new std::function<void()>(std::move(task)), delete_task);
}

}  // namespace zavlin::gui
