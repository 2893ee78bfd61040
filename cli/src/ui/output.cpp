#include "ui/output.hpp"

#include <cstdio>

namespace zavlin {
namespace {

void write_to(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

void print_out(std::string_view text) { write_to(stdout, text); }

void print_err(std::string_view text) { write_to(stderr, text); }

}  // namespace zavlin
