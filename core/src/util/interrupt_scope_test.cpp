/*
 * Runs each scenario in a forked child, so the signals it raises and the dispositions it changes
 * never reach the test process. The child reports what it saw through a pipe, and the parent
 * compares that text, the signal that ended the child and its exit status with what the case
 * expects.
 */
#include "util/interrupt_scope.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace zavlin {
namespace {

// Stays -1 in the parent and becomes the pipe's write end in the child.
int g_said = -1;  // where the child writes what it has to say

// Calls write directly, which is async-signal-safe, so own_handler can call it too. The result is
// ignored.
void say(const char* text) {
    const std::string_view bytes(text);
    (void)!::write(g_said, bytes.data(), bytes.size());
}

// Plays the part of a handler the program installs itself; its text shows whether it ran and when.
extern "C" void own_handler(int) {
    say("own handler;");
}

// When a signal ends the child, status stays -1; when the child exits, signal stays 0.
struct Ending {
    int signal = 0;   // the signal that ended the child, 0 when it exited
    int status = -1;  // its exit status
    std::string said;
};

// Runs `body` in a child process, which then exits with 0 unless a signal ended it.
Ending run_in_child(const std::function<void()>& body) {
    int pipe_ends[2];
    // If the pipe cannot be made, the default Ending goes back and fails every expectation.
    if (::pipe(pipe_ends) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        g_said = pipe_ends[1];
        // _exit ends the child without running exit handlers or flushing stdio buffers, which
        // belong to the parent's copy of the test.
        body();
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    Ending ending;
    char buffer[256];
    // The read reaches end of file only once every write end is closed. The parent closed its own
    // copy just above, so the loop ends when the child ends.
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        ending.said.append(buffer, n);
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
    if (WIFEXITED(status)) ending.status = WEXITSTATUS(status);
    return ending;
}

void report_request() {
    say(interrupt_requested() ? "requested;" : "not requested;");
}

// The signal arrives inside the inner scope and is still held back after the inner scope closes,
// because the outer one stays open. Closing the outer scope raises it again under its default
// disposition, which kills the child before "never said" can be written.
TEST(InterruptScope, SignalsWaitForTheLastScopeThenHaveTheirEffect) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const Ending ending = run_in_child([signal] {
            {
                InterruptScope outer;
                {
                    InterruptScope inner;
                    ::raise(signal);
                    report_request();
                }
                say("inner closed;");
                report_request();
            }
            say("never said");
        });
        EXPECT_EQ(ending.signal, signal);
        EXPECT_EQ(ending.said, "requested;inner closed;requested;");
    }
}

TEST(InterruptScope, EarlierDispositionsStayInCharge) {
    struct Case {
        const char* name;
        std::function<void()> body;
        Ending expected;
    };
    const Case cases[] = {
        {"an ignored signal stays ignored",
         [] {
             ::signal(SIGHUP, SIG_IGN);
             {
                 // SIGHUP is ignored before the scope opens, so the scope leaves it ignored.
                 // Raising it does nothing and sets no request, and the child exits with 0.
                 InterruptScope scope;
                 ::raise(SIGHUP);
                 report_request();
             }
             say("survived;");
         },
         {0, 0, "not requested;survived;"}},
        {"a handler of the program's own hears the signal late, the program ending from its arrival",
         [] {
             ::signal(SIGINT, own_handler);
             {
                 // Because the program handles SIGINT itself, ending_requested is already true
                 // inside the scope. The handler runs only when the scope closes and raises the
                 // signal again.
                 InterruptScope scope;
                 ::raise(SIGINT);
                 say(ending_requested() ? "in scope, ending;" : "in scope;");
             }
             report_request();
         },
         {0, 0, "in scope, ending;own handler;requested;"}},
        {"a signal left to its default does not make the program end on its own terms",
         [] {
             // SIGTERM is left to its default, so it only asks the work to wind down. When the
             // scope closes, the signal kills the child, so the status stays -1.
             InterruptScope scope;
             ::raise(SIGTERM);
             say(ending_requested() ? "ending;" : "cleaning up;");
             report_request();
         },
         {SIGTERM, -1, "cleaning up;requested;"}},
        {"without a signal nothing happens, and the handlers come back",
         [] {
             ::signal(SIGTERM, own_handler);
             { InterruptScope scope; }
             // The closed scope has put own_handler back, so the SIGTERM raised next reaches it at
             // once, and the child exits with 0.
             report_request();
             ::raise(SIGTERM);
         },
         {0, 0, "not requested;own handler;"}},
        {"a request to wind down holds inside scopes and out, and raises nothing",
         [] {
             // The request comes before any scope is open and lasts through and after the scope.
             // No signal is raised when the scope closes.
             request_interrupt();
             report_request();
             {
                 InterruptScope scope;
                 report_request();
             }
             report_request();
         },
         {0, 0, "requested;requested;requested;"}},
    };
    // Each case runs in a child of its own, so a disposition one case sets never carries into the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ending ending = run_in_child(c.body);
        EXPECT_EQ(ending.signal, c.expected.signal);
        EXPECT_EQ(ending.status, c.expected.status);
        EXPECT_EQ(ending.said, c.expected.said);
    }
}

}  // namespace
}  // namespace zavlin
