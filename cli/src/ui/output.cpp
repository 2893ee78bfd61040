/*
 * Both streams go through one helper that holds the stream's stdio lock across the write and the
 * flush, so output from other threads on that stream cannot land inside the text.
 */
#include "ui/output.hpp"

#include <cstdio>

namespace zavlin {
namespace {

void print_to(std::FILE* stream, std::string_view text) {
    ::flockfile(stream);
    (void)std::fwrite(text.data(), 1, text.size(), stream);
    (void)std::fflush(stream);
    ::funlockfile(stream);
}

}  // namespace

void print_out(std::string_view text) {
    print_to(stdout, text);
}

void print_err(std::string_view text) {
    print_to(stderr, text);
}

}  // namespace zavlin
