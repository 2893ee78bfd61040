// The `zavlin` program: run one command and turn its outcome into the exit status.

#include <csignal>
#include <string>
#include <vector>

#include "main/run_cli.hpp"
#include "ui/cli_error.hpp"
#include "ui/output.hpp"

int main(int argc, char** argv) {
    // Writing into a closed pipe (`zavlin ls | head -1`) ends the process quietly, as the
    // signal's default does, instead of surfacing as a write error.
    std::signal(SIGPIPE, SIG_DFL);

    // Arguments are kept as the system's bytes: paths and `__exec` words need not be UTF-8.
    const std::vector<std::string> args(argv, argv + argc);
    const zavlin::CommandResult outcome = zavlin::run_cli(args);
    if (outcome) return *outcome;

    // The one place an error becomes output.
    zavlin::print_err(zavlin::render_error(outcome.error()));
    return 1;
}
