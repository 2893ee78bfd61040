/*
 * Checks run_with_stack three ways: a task that reads its own thread's attributes with
 * pthread_getattr_np finds a new thread and at least the asked stack, a throw comes back as
 * Abnormal with its message, and an impossible stack size fails as NotCreated.
 */
#include "app/running_app/big_stack_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

namespace zavlin::gui {
namespace {

TEST(RunWithStack, RunsOnAThreadWithTheRequestedStack) {
    std::size_t stack = 0;
    bool other_thread = false;
    const pthread_t caller = pthread_self();
    const auto ran = run_with_stack(k_startup_stack_bytes, [&] {
        pthread_attr_t attributes;
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        // Thread ids are compared with pthread_equal, as pthread_t is opaque.
        other_thread = !pthread_equal(caller, pthread_self());
    });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(other_thread);
    // The system may round the stack up, so only a lower bound is checked.
    EXPECT_GE(stack, 8u * 1024 * 1024);
}

TEST(RunWithStack, ReportsAThrowingTaskAsAbnormal) {
    const auto ran =
        run_with_stack(k_startup_stack_bytes, [] { throw std::runtime_error("boom"); });
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error().kind, ThreadFailure::Kind::Abnormal);
    EXPECT_EQ(ran.error().what, "boom");
}

TEST(RunWithStack, ReportsAThreadThatCannotBeMade) {
    // No system gives a thread a stack this large.
    const auto ran = run_with_stack(std::size_t{1} << 62, [] {});
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error().kind, ThreadFailure::Kind::NotCreated);
}

}  // namespace
}  // namespace zavlin::gui
