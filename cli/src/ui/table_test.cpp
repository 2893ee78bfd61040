/*
 * Checks render_table's column widths, padding and line-end trimming with colour off, and checks
 * that only the header line is dimmed on a terminal.
 */
#include "ui/table.hpp"

#include <gtest/gtest.h>

#include "testing/terminal.hpp"
#include "ui/paint.hpp"

namespace zavlin {
namespace {

TEST(RenderTable, AlignsColumnsAndTrimsLineEnds) {
    test_support::PlainStdout plain;
    struct Case {
        const char* name;
        std::vector<std::string> headers;
        std::vector<std::vector<std::string>> rows;
        std::string expected;
    };
    // In "widest cell wins" the columns are 6 ("longer") and 2 ("22") wide. In "short row" the
    // first column is 5 wide because of "first", so "a" gets four spaces before the two-space gap.
    const Case cases[] = {
        {"widest cell wins",
         {"name", "v"},
         {{"a", "1"}, {"longer", "22"}},
         "name    v\na       1\nlonger  22\n"},
        {"coloured cell counts its visible width",
         {"ok", "name"},
         {{sgr_wrap("✓", "1;32"), "x"}},
         "ok  name\n\x1b[1;32m✓\x1b[0m   x\n"},
        {"cells beyond the headers are not padded", {"a"}, {{"x", "yy", "z"}}, "a\nx  yy  z\n"},
        {"empty last cell leaves no trailing space",
         {"name", "version"},
         {{"node", ""}},
         "name  version\nnode\n"},
        {"short row", {"a", "b", "c"}, {{"first"}}, "a      b  c\nfirst\n"},
        {"no rows", {"kind", "path"}, {}, "kind  path\n"},
        {"headers count characters", {"é", "x"}, {{"ab", "y"}}, "é   x\nab  y\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(render_table(c.headers, c.rows), c.expected) << c.name;
}

TEST(RenderTable, HeaderLineIsDimOnATerminal) {
    test_support::PseudoTerminal terminal;
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    std::string table;
    {
        test_support::StdoutTo to_terminal(terminal.slave());
        // The row stays unpainted; only the trimmed header line is wrapped in code 2.
        table = render_table({"kind", "version"}, {{"node", "20"}});
    }
    EXPECT_EQ(table, "\x1b[2mkind  version\x1b[0m\nnode  20\n");
}

}  // namespace
}  // namespace zavlin
