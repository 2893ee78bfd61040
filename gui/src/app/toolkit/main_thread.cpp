#include "app/toolkit/main_thread.hpp"

#include <glib.h>

#include <exception>
#include <string>

#include "app/toolkit/owners.hpp"
#include "console/stderr_writer.hpp"

namespace zavlin::gui {
namespace {

gboolean run_task(gpointer data) {
    // Exceptions must not unwind into the main loop.
    try {
        (*static_cast<std::function<void()>*>(data))();
    } catch (const std::exception& error) {
        print_escaped(std::string(error.what()) + "\n");
    } catch (...) {
        print_escaped("unexpected failure on the main loop\n");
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
    const GSourcePtr source(g_idle_source_new());
    g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
    g_source_set_callback(source.get(), run_task, new std::function<void()>(std::move(task)),
                          delete_task);
    g_source_attach(source.get(), nullptr);
}

}  // namespace zavlin::gui
