#pragma once
// The desktop app's one writer of standard error: every message of the app goes through it, shown
// safely, as the command line shows names.

#include <string_view>

namespace zavlin::gui {

// Writes "zavlin-gui: " and `text` on standard error in one write, control characters escaped
// (line breaks and tabs kept).
void print_escaped(std::string_view text);

}  // namespace zavlin::gui
