/*
 * Checks each named style against its SGR code, checks that colour follows whether standard output
 * is a terminal, and checks how visible_width counts scalars and skips escape sequences.
 */
#include "ui/paint.hpp"

#include <gtest/gtest.h>

#include <string>

#include "testing/terminal.hpp"

namespace zavlin {
namespace {

using Style = std::string (*)(std::string_view);

struct StyleCase {
    Style style;
    const char* code;
};
// Each style paired with the code it must pass, shared by both halves of the first test.
const StyleCase k_styles[] = {
    {dim, "2"}, {bold, "1"}, {red, "1;31"}, {green, "1;32"}, {yellow, "1;33"}};

TEST(Paint, WrapsOnlyWhenStdoutIsATerminal) {
    EXPECT_EQ(sgr_wrap("error:", "1;31"), "\x1b[1;31merror:\x1b[0m");
    {
        test_support::PlainStdout plain;
        for (const auto& c : k_styles) EXPECT_EQ(c.style("ok ✓"), "ok ✓") << c.code;
        EXPECT_FALSE(colour_enabled());
    }
    test_support::PseudoTerminal terminal;
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    // The results are kept here and compared only once standard output has been restored.
    std::string painted[std::size(k_styles)];
    bool enabled = false;
    {
        // Nothing may be printed while standard output is the terminal: nobody reads it.
        test_support::StdoutTo to_terminal(terminal.slave());
        for (std::size_t i = 0; i < std::size(k_styles); ++i)
            painted[i] = k_styles[i].style("ok ✓");
        enabled = colour_enabled();
    }
    EXPECT_TRUE(enabled);
    for (std::size_t i = 0; i < std::size(k_styles); ++i) {
        EXPECT_EQ(painted[i], sgr_wrap("ok ✓", k_styles[i].code));
    }
}

TEST(Paint, VisibleWidthSkipsEscapeSequences) {
    struct Case {
        std::string text;
        std::size_t width;
    };
    // For "a\x1bXm b", "a" counts 1, ESC through "m" count nothing and " b" counts 2, giving 3.
    // The sgr_wrap of "node" plus " 20" counts 4 + 3 = 7.
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"✓", 1},
        {"é", 1},
        {sgr_wrap("✓", "1;32"), 1},
        {sgr_wrap("node", "2") + " 20", 7},
        {"a\x1bXm b", 3},
        {"tail\x1b[2", 4},  // an unterminated sequence hides the rest
    };
    for (const auto& c : cases) EXPECT_EQ(visible_width(c.text), c.width) << c.text;
}

}  // namespace
}  // namespace zavlin
