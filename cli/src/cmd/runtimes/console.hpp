#pragma once
// Writing a command's text to the standard streams.

#include <cstdio>
#include <string_view>

namespace zavlin {

// `text` on standard output, flushed; write errors are ignored.
inline void write_stdout(std::string_view text) {
    (void)std::fwrite(text.data(), 1, text.size(), stdout);
    (void)std::fflush(stdout);
}

// `text` on standard error, flushed; write errors are ignored.
inline void write_stderr(std::string_view text) {
    (void)std::fwrite(text.data(), 1, text.size(), stderr);
    (void)std::fflush(stderr);
}

}  // namespace zavlin
