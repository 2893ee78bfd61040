#pragma once
// The tests' one way to run a program as a real child process: chosen folder, whole environment,
// arguments byte for byte, and both outputs captured from a file, a pseudo-terminal or a pipe
// nobody reads.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavlin::test_support {

struct ChildRun {
    int status = -1;         // exit status, -1 when ended by a signal
    int signal = 0;          // the signal that ended it, 0 when it exited
    bool timed_out = false;  // killed for running past the spec's time-out
    std::string out;
    std::string err;
    // Standard output split at NUL bytes: what the runtime scripts print.
    std::vector<std::string> fields() const;
};

// Where one of the child's output streams goes.
enum class OutputTo {
    file,         // captured whole
    terminal,     // a pseudo-terminal, whose text is captured
    closed_pipe,  // a pipe whose reading end is already closed (standard output only)
};

struct ChildSpec {
    std::filesystem::path exe;
    std::optional<std::string> argv0;  // defaults to exe
    std::vector<std::string> args;
    std::filesystem::path cwd;               // empty: this process's folder
    std::map<std::string, std::string> env;  // the whole environment
    bool remove_cwd = false;                 // delete cwd once inside it
    bool ignore_sigpipe = false;             // start with SIGPIPE ignored instead of default
    OutputTo out = OutputTo::file;
    OutputTo err = OutputTo::file;
    // Told the child's process id as soon as it exists (a test may want to end it early).
    std::function<void(pid_t)> started{};
    // A child still running after this long is killed, so a program that hangs fails its test
    // instead of stalling the whole suite. Generous: it only catches hangs, never times work.
    std::chrono::milliseconds timeout = std::chrono::minutes(2);
};

// Starts the program and waits for it, at most `spec.timeout`; standard input is /dev/null, no
// signal is blocked, and SIGINT, SIGTERM and SIGHUP have their default effect. Where a stream is
// to go to a terminal and the system offers none, the child ends at once with status 201.
ChildRun run_child(const ChildSpec& spec);

// This process's environment without the variables `drop` names.
std::map<std::string, std::string> inherited_environment(
    const std::function<bool(std::string_view name)>& drop);

}  // namespace zavlin::test_support
