#pragma once
// Running a built program as a real child process: chosen folder, whole environment, arguments
// byte for byte, and both outputs captured.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavlin::testing {

struct ChildRun {
    int status = -1;  // exit status, -1 when ended by a signal
    std::string out;
    std::string err;
    // Standard output split at NUL bytes: what the runtime scripts print.
    std::vector<std::string> fields() const;
};

struct ChildSpec {
    std::filesystem::path exe;
    std::optional<std::string> argv0;  // defaults to exe
    std::vector<std::string> args;
    std::filesystem::path cwd;
    std::map<std::string, std::string> env;  // the whole environment
    bool remove_cwd = false;                 // delete cwd once inside it
    bool ignore_sigpipe = false;             // start with SIGPIPE ignored instead of default
};

// Starts the program and waits for it; standard input is /dev/null.
ChildRun run_child(const ChildSpec& spec);

}  // namespace zavlin::testing
