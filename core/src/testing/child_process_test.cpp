/*
 * Checks that run_child kills a hanging child with SIGKILL and that the same spec, reused, still
 * reports a quick child's exit status.
 */
#include "testing/child_process.hpp"

#include <gtest/gtest.h>

#include <csignal>

namespace zavlin::test_support {
namespace {

TEST(RunChild, AChildPastItsTimeOutIsKilled) {
    ChildSpec spec;
    spec.exe = "/bin/sh";
    // exec lets sleep replace the shell, so the SIGKILL ends the sleeping process itself.
    spec.args = {"-c", "exec sleep 60"};
    spec.timeout = std::chrono::milliseconds(200);
    const ChildRun run = run_child(spec);
    EXPECT_TRUE(run.timed_out);
    EXPECT_EQ(run.signal, SIGKILL);

    spec.args = {"-c", "exit 4"};
    const ChildRun quick = run_child(spec);
    EXPECT_FALSE(quick.timed_out);
    EXPECT_EQ(quick.status, 4);
}

}  // namespace
}  // namespace zavlin::test_support
