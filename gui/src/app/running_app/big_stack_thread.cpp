/*
 * Runs a task on a pthread made with a chosen stack size and joins it at once, so the caller
 * blocks until it ends. Exceptions are caught on that thread and carried back in a ThreadWork on
 * the caller's stack as an Abnormal failure; set-up errors become NotCreated.
 */
#include "app/running_app/big_stack_thread.hpp"

#include <pthread.h>

#include <cstring>
#include <exception>

namespace zavlin::gui {
namespace {

struct ThreadWork {
    const std::function<void()>* task;
    std::string failure;
    bool failed = false;
};

void* run_work(void* data) {
    auto& work = *static_cast<ThreadWork*>(data);
    try {
        (*work.task)();
    } catch (const std::exception& error) {
        work.failed = true;
        work.failure = error.what();
    } catch (...) {
        work.failed = true;
        work.failure = "unknown exception";
    }
    return nullptr;
}

}  // namespace

Expected<void, ThreadFailure> run_with_stack(std::size_t stack_bytes,
                                             const std::function<void()>& task) {
    pthread_attr_t attributes;
    if (const int error = pthread_attr_init(&attributes); error != 0)
        return ThreadFailure{ThreadFailure::Kind::NotCreated, std::strerror(error)};
    ThreadWork work{&task, {}};
    pthread_t thread;
    int error = pthread_attr_setstacksize(&attributes, stack_bytes);
    if (error == 0) error = pthread_create(&thread, &attributes, run_work, &work);
    pthread_attr_destroy(&attributes);
    if (error != 0) return ThreadFailure{ThreadFailure::Kind::NotCreated, std::strerror(error)};
    // Joining first keeps work alive while the thread uses it and makes its writes visible here.
    pthread_join(thread, nullptr);
    if (work.failed) return ThreadFailure{ThreadFailure::Kind::Abnormal, work.failure};
    return {};
}

}  // namespace zavlin::gui
