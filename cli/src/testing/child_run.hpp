#pragma once
// Test helper: runs a program as a child process in an environment that holds only the given
// variables, so nothing of the tester's own home or shell leaks in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/process.hpp"

namespace zavlin::testing {

// Runs `argv` under `env -i` with exactly the `NAME=value` settings of `env`; standard input is
// /dev/null and both outputs are captured. A failure to start fails the test and gives an empty
// output with no exit code.
inline ProcessOutput run_clean(const std::vector<std::string>& env,
                               const std::vector<std::string>& argv) {
    std::vector<std::string> words = {"/usr/bin/env", "-i"};
    words.insert(words.end(), env.begin(), env.end());
    words.insert(words.end(), argv.begin(), argv.end());
    auto output = run_process(words);
    EXPECT_TRUE(output) << (output ? "" : output.error().message());
    return output ? *output : ProcessOutput{};
}

}  // namespace zavlin::testing
