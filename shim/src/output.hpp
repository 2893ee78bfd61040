#pragma once
// Everything the launcher writes: debug traces, the one fatal exit, system error texts.

#include <string>
#include <string_view>

namespace zavlin::shim {

// Writes `text` to standard error in one call, ignoring failures.
void write_stderr(std::string_view text);

// Writes "zavlin: " + line + "\n" when debugging is on.
void trace(bool debug, std::string_view line);

// Writes "zavlin: " + message + "\n" to standard error and exits with status 127.
[[noreturn]] void shim_fatal(std::string_view message);

// The system's description of `errnum` and its number: "No such file or directory (os error 2)".
std::string system_error_text(int errnum);

}  // namespace zavlin::shim
