#pragma once
// Test helpers that point standard output at a terminal, or away from one, for a scope.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace zavlin::testing {

// Standard output goes to `fd` until destruction, then back where it was.
class StdoutTo {
public:
    explicit StdoutTo(int fd) : m_saved(::dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        ::dup2(fd, STDOUT_FILENO);
    }
    ~StdoutTo() {
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
    }
    StdoutTo(const StdoutTo&) = delete;
    StdoutTo& operator=(const StdoutTo&) = delete;

private:
    int m_saved;
};

// A file descriptor that is closed on destruction (-1 when opening failed).
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// A pseudo-terminal pair. `ok()` is false where the system offers none.
class PseudoTerminal {
public:
    PseudoTerminal() : m_master(::posix_openpt(O_RDWR | O_NOCTTY)) {
        if (m_master.get() < 0 || ::grantpt(m_master.get()) != 0 || ::unlockpt(m_master.get()) != 0)
            return;
        const char* name = ::ptsname(m_master.get());
        if (name != nullptr) m_slave_fd = ::open(name, O_RDWR | O_NOCTTY);
    }
    ~PseudoTerminal() {
        if (m_slave_fd >= 0) ::close(m_slave_fd);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return m_slave_fd >= 0 && ::isatty(m_slave_fd) == 1; }
    // The terminal side a program writes to.
    int slave() const { return m_slave_fd; }

private:
    Fd m_master;
    int m_slave_fd = -1;
};

// Standard output on /dev/null (not a terminal) for a scope, so nothing is coloured.
class PlainStdout {
public:
    PlainStdout() : m_null(::open("/dev/null", O_WRONLY)), m_swap(m_null.get()) {}

private:
    Fd m_null;
    StdoutTo m_swap;
};

}  // namespace zavlin::testing
