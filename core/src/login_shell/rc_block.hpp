#pragma once
// The block of lines that puts the shims folder on PATH, delimited by two marker lines so that it
// can be found, replaced and removed without touching the rest of an rc file.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "login_shell/shell.hpp"

namespace zavlin {

inline constexpr std::string_view k_rc_start_marker = "# >>> zavlin >>>";
inline constexpr std::string_view k_rc_end_marker = "# <<< zavlin <<<";

// Byte positions of a block in a text: [start, end).
struct RcBlockRange {
    std::size_t start = 0;
    std::size_t end = 0;

    friend bool operator==(const RcBlockRange&, const RcBlockRange&) = default;
};

// Four lines, each ending in "\n": the start marker, the PATH line for `bin_dir`, the `zv` alias
// (an abbreviation in fish), the end marker. The folder's text (invalid UTF-8 as U+FFFD) goes
// between double quotes when that keeps it literal, else it is quoted for the shell.
std::string render_rc_block(Shell shell, const std::filesystem::path& bin_dir);

// The first start marker up to just past the line break after the first end marker that follows
// it (the end of the text when none follows); none without both markers.
std::optional<RcBlockRange> find_rc_block(std::string_view text);

// `text` without the block: the part before it less its trailing "\n"s, then "\n\n" (more text
// follows) or "\n" (nothing follows) when that part is not empty, then the rest less its leading
// "\n"s.
std::string remove_rc_block(std::string_view text, RcBlockRange block);

}  // namespace zavlin
