// The `zavlin` program: run one command and turn its outcome into the exit status.

#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "main/run_cli.hpp"
#include "model/lock_wait_notice.hpp"
#include "ui/cli_error.hpp"
#include "ui/output.hpp"
#include "ui/quoting.hpp"
#include "util/file_lock.hpp"

// Where the linker put the program's headers and code.
extern "C" const char __executable_start[];
extern "C" const char etext[];

namespace {

// Maps all of the program's code in one call. A command runs code from all over the binary, and
// the first touch of each part would otherwise be a page fault of its own: the launcher's slow
// path (`__exec`) takes a few dozen of them, which cost more than this one call. Only a hint:
// where the system cannot do it, pages are mapped on first touch as before.
void map_program_code() {
#ifdef MADV_POPULATE_READ
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(__executable_start) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(etext);
    (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_READ);
#endif
}

// The command runs on this thread: a wait of a moment for another zavlin process's lock is said
// once on standard error.
class SayWaiting final : public zavlin::LockWaitSink {
public:
    void waiting(const std::filesystem::path& lock_file) override {
        zavlin::print_err(zavlin::display_text(zavlin::lock_wait_notice(lock_file)) + "\n");
    }
};

}  // namespace

int main(int argc, char** argv) {
    map_program_code();

    // Writing into a closed pipe (`zavlin ls | head -1`) ends the process quietly, as the
    // signal's default does, instead of surfacing as a write error.
    std::signal(SIGPIPE, SIG_DFL);
    SayWaiting say_waiting;
    const zavlin::LockWaitScope waits(say_waiting);

    // Arguments are kept as the system's bytes: paths and `__exec` words need not be UTF-8.
    const std::vector<std::string> args(argv, argv + argc);
    const zavlin::CommandResult outcome = zavlin::run_cli(args);
    if (outcome) return *outcome;

    // The one place an error becomes output.
    zavlin::print_err(zavlin::render_error(outcome.error()));
    return 1;
}
