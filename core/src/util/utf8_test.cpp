#include "util/utf8.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

TEST(Utf8, ValidatesAndReplacesMaximalInvalidSequences) {
    struct Case {
        std::string in;
        bool valid;
        std::string lossy;
    };
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"", true, ""},
        {"plain", true, "plain"},
        {"\xC3\xA9t\xC3\xA9", true, "\xC3\xA9t\xC3\xA9"},
        {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
        {"a\xFF" "b", false, "a" + r + "b"},
        {"\xC0\xAF", false, r + r},                  // overlong
        {"\xED\xA0\x80", false, r + r + r},          // surrogate
        {"\xE2\x82", false, r},                      // truncated at the end
        {"\xE2\x82x", false, r + "x"},               // truncated before ASCII
        {"\xF4\x90\x80\x80", false, r + r + r + r},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.in), c.valid) << c.in;
        EXPECT_EQ(utf8_lossy(c.in), c.lossy) << c.in;
    }
}

TEST(TerminalEscaped, ControlsAndInvalidBytesAreShownAsEscapes) {
    struct Case {
        std::string text;
        std::string kept_breaks;
        std::string escaped_breaks;
    };
    const Case cases[] = {
        {"plain text", "plain text", "plain text"},
        {"tab\tand\nnewline", "tab\tand\nnewline", "tab\\x09and\\x0anewline"},
        {"\x1b[2Jcleared", "\\x1b[2Jcleared", "\\x1b[2Jcleared"},
        {"bell\a\r", "bell\\x07\\x0d", "bell\\x07\\x0d"},
        {"del\x7f", "del\\x7f", "del\\x7f"},
        {"c1 \xc2\x9b" "31m", "c1 \\u{9b}31m", "c1 \\u{9b}31m"},
        {"caf\xc3\xa9 \xe2\x9c\x93", "caf\xc3\xa9 \xe2\x9c\x93", "caf\xc3\xa9 \xe2\x9c\x93"},
        {"raw \x9b byte", "raw \\x9b byte", "raw \\x9b byte"},
        {"cut \xe2\x9c", "cut \\xe2\\x9c", "cut \\xe2\\x9c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(terminal_escaped(c.text, LineBreaks::keep), c.kept_breaks) << c.text;
        EXPECT_EQ(terminal_escaped(c.text), c.escaped_breaks) << c.text;
    }
}

}  // namespace
}  // namespace zavlin
