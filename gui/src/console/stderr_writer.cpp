/*
 * Prefixes the app's name and escapes control characters before writing to standard error in one
 * fwrite call.
 */
#include "console/stderr_writer.hpp"

#include <cstdio>
#include <string>

#include "util/utf8.hpp"

namespace zavlin::gui {

void print_escaped(std::string_view text) {
    const std::string shown = "zavlin-gui: " + terminal_escaped(text, LineBreaks::keep);
    std::fwrite(shown.data(), 1, shown.size(), stderr);
}

}  // namespace zavlin::gui
