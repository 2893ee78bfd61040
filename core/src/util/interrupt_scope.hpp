#pragma once
// Holding back the signals that ask a program to end (SIGINT, SIGTERM, SIGHUP) while work that
// must clean up after itself is under way.
//
// While at least one InterruptScope lives, those signals only set a flag (the handler does
// nothing else, so it is async-signal-safe). The work polls interrupt_requested() and winds down,
// its owners clean up, and when the last scope closes the earlier dispositions come back and a
// signal that arrived meanwhile is raised again: by default it then ends the program as it would
// have at once, with the signal's own exit status. A signal that was ignored when the first
// scope opened (as under nohup) stays ignored. A signal the program handles itself reaches its
// handler late too, but counts as the program's request to end (request_interrupt) the moment it
// arrives: such a handler is the program's way of ending on its own terms (the desktop app's
// Quit). Scopes may be open on several threads at a time.

struct sigaction;

namespace zavlin {

// Whether `action` ignores its signal (SIG_IGN), as one ignored when the program started (under
// nohup) does: such a signal is left ignored by whoever else takes the signals over.
bool ignores_signal(const struct sigaction& action);

class InterruptScope {
public:
    InterruptScope();
    // May end the program: see above.
    ~InterruptScope();
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;
};

// Whether one of the signals arrived while scopes were open (false when none is open), or the
// program asked its work to end with request_interrupt().
bool interrupt_requested();

// Whether the program asked its work to end with request_interrupt(): it is ending on its own
// terms (the desktop app's Quit), so work may leave what takes long to undo (a big tree to
// delete) to the next run. A signal held back by scopes counts only when the program handles it
// itself: by default, as on the command line, the work cleans up before the signal has its effect.
bool ending_requested();

// Asks all work that polls interrupt_requested() to wind down as a held-back signal would, with
// or without scopes open, and for the rest of the process's life; no signal is raised when the
// scopes close. For a program that is ending on its own terms (the desktop app's Quit).
void request_interrupt();

}  // namespace zavlin
