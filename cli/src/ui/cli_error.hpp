#pragma once
// The command-line tool's error: a message with the chain of causes below it, and what every
// command handler returns.

#include <cstdint>
#include <string>
#include <vector>

#include "error/core_error.hpp"
#include "util/expected.hpp"

namespace zavlin {

// The process exit status a command ends with.
using ExitStatus = std::uint8_t;

class CliError {
public:
    // An error with this one message and no causes.
    explicit CliError(std::string message);
    // A core error: its message, then its underlying error where the variant carries one, each
    // with control characters and bytes that are not UTF-8 escaped (line breaks kept, except in
    // the one-line messages that quote a typed text). Implicit, so a handler can return a core
    // error as it is.
    CliError(const CoreError& error);

    // This error wrapped in an outer message, e.g. "installing node v20.1.0".
    CliError context(std::string outer) &&;

    // The outermost message.
    const std::string& message() const { return m_chain.front(); }
    // Every message, outermost first; never empty.
    const std::vector<std::string>& chain() const { return m_chain; }

private:
    std::vector<std::string> m_chain;
};

// A handler's outcome: the exit status, or the error that `main` prints (exit 1).
using CommandResult = Expected<ExitStatus, CliError>;

// "error: {message}\n" ("error:" painted red when colour is enabled), then
// "  caused by: {cause}\n" for every further element of the chain.
std::string render_error(const CliError& error);

}  // namespace zavlin
