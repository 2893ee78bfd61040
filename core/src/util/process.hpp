#pragma once
// Running a program to completion and capturing what it prints.

#include <optional>
#include <string>
#include <vector>

#include "util/expected.hpp"
#include "util/io_error.hpp"

namespace zavlin {

// One environment variable set for the child on top of the inherited environment.
struct EnvSetting {
    std::string name;
    std::string value;
};

// How a finished program ended and everything it wrote.
struct ProcessOutput {
    std::optional<int> exit_code;  // absent when the program was ended by a signal
    int signal = 0;                // the ending signal, 0 when the program exited
    std::string out;
    std::string err;

    bool succeeded() const { return exit_code == 0; }
};

// Starts `argv[0]` (looked up on PATH when it has no slash) with `argv` exactly as given, no shell,
// the inherited environment plus `extra_env` (replacing variables of the same name), standard
// input from /dev/null and no other descriptor of ours; reads standard output and standard error
// together until both close, then waits for the exit. Blocks without a time limit. Fails with the
// IoError when the program cannot be started or the pipes fail (the child is still reaped).
Expected<ProcessOutput, IoError> run_process(const std::vector<std::string>& argv,
                                             const std::vector<EnvSetting>& extra_env = {});

}  // namespace zavlin
