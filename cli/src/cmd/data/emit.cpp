/*
 * Writes text straight to standard output, flushing it at once.
 */
#include "cmd/data/emit.hpp"

#include <cstdio>

namespace zavlin {

void emit_text(std::string_view text) {
    (void)std::fwrite(text.data(), 1, text.size(), stdout);
    (void)std::fflush(stdout);
}

}  // namespace zavlin
