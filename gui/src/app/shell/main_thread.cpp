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
    // Always through a source of the default context: g_main_context_invoke would run the task
    // right on a worker thread that happens to acquire the context while the main thread is
    // between iterations, and GTK and WebKit may only be touched from the main thread.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, run_task, new std::function<void()>(std::move(task)),
                          delete_task);
    g_source_attach(source, nullptr);
    g_source_unref(source);
}

}  // namespace zavlin::gui
