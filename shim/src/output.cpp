/*
 * Formats and writes the launcher's messages to standard error. trace and shim_fatal both prefix
 * "zavlin: " and end with a newline, and shim_fatal then exits with status 127.
 */
#include "output.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zavlin::shim {

void write_stderr(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        // A signal interrupting the write retries it; any other failure, or a write of zero bytes,
        // drops the rest of the text.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void trace(bool debug, std::string_view line) {
    if (!debug) return;
    std::string text = "zavlin: ";
    text += line;
    text += '\n';
    write_stderr(text);
}

void shim_fatal(std::string_view message) {
    std::string text = "zavlin: ";
    text += message;
    text += '\n';
    write_stderr(text);
    std::exit(127);
}

std::string system_error_text(int errnum) {
    return std::string(std::strerror(errnum)) + " (os error " + std::to_string(errnum) + ")";
}

}  // namespace zavlin::shim
