#pragma once
// Test helpers around terminals: a pseudo-terminal, and standard output pointed at a terminal, or
// away from one, for a scope.

#include "util/file_descriptor.hpp"

namespace zavlin::test_support {

// Standard output goes to `fd` until destruction, then back where it was.
class StdoutTo {
public:
    explicit StdoutTo(int fd);
    ~StdoutTo();
    StdoutTo(const StdoutTo&) = delete;
    StdoutTo& operator=(const StdoutTo&) = delete;

private:
    FileDescriptor m_saved;
};

// A pseudo-terminal pair. `ok()` is false where the system offers none.
class PseudoTerminal {
public:
    PseudoTerminal();

    bool ok() const;
    // The terminal side a program writes to.
    int slave() const { return m_slave.get(); }
    // The controlling side, from which what the program wrote is read.
    int master() const { return m_master.get(); }
    // Stops holding the terminal side open, so that reads of the controlling side end once the
    // programs writing to it are gone.
    void close_slave() { m_slave.reset(); }

private:
    FileDescriptor m_master;
    FileDescriptor m_slave;
};

// Standard output on /dev/null (not a terminal) for a scope, so nothing is coloured.
class PlainStdout {
public:
    PlainStdout();

private:
    FileDescriptor m_null;
    StdoutTo m_swap;
};

}  // namespace zavlin::test_support
