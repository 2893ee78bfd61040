/*
 * Swaps standard output to another descriptor for a scope, and opens a pseudo-terminal pair whose
 * slave side a test can write to.
 */
#include "testing/terminal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace zavlin::test_support {

StdoutTo::StdoutTo(int fd) : m_saved(::dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    ::dup2(fd, STDOUT_FILENO);
}

// stdout's buffer is flushed before each swap, so text written before it is not sent to the new
// target.
StdoutTo::~StdoutTo() {
    std::fflush(stdout);
    ::dup2(m_saved.get(), STDOUT_FILENO);
}

// Any failure returns early with the slave left invalid, which ok() then reports as false.
PseudoTerminal::PseudoTerminal() : m_master(::posix_openpt(O_RDWR | O_NOCTTY)) {
    if (!m_master.valid() || ::grantpt(m_master.get()) != 0 || ::unlockpt(m_master.get()) != 0)
        return;
    const char* name = ::ptsname(m_master.get());
    if (name != nullptr) m_slave = FileDescriptor(::open(name, O_RDWR | O_NOCTTY));
}

bool PseudoTerminal::ok() const {
    return m_slave.valid() && ::isatty(m_slave.get()) == 1;
}

// m_null is declared before m_swap, so /dev/null is open before the swap uses its descriptor.
PlainStdout::PlainStdout() : m_null(::open("/dev/null", O_WRONLY)), m_swap(m_null.get()) {}

}  // namespace zavlin::test_support
