/*
 * Table-driven checks of shell_quote, csv_field and join_paths, where each case is a text or a
 * list of paths together with its expected output.
 */
#include "ui/quoting.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zavlin {
namespace {

struct Case {
    std::string text;
    std::string expected;
};

TEST(ShellQuote, QuotesAnythingButPlainPathCharacters) {
    // "~/x" and "a$b" are quoted because "~" and "$" lie outside the plain set. "it's" closes the
    // quote, writes an escaped quote and opens the quote again.
    const Case cases[] = {
        {"", ""},
        {"/opt/node-20.1/bin", "/opt/node-20.1/bin"},
        {"user@host_9", "user@host_9"},
        {"/Users/me/My Projects", "'/Users/me/My Projects'"},
        {"it's", "'it'\\''s'"},
        {"a$b", "'a$b'"},
        {"~/x", "'~/x'"},
        {"café", "'café'"},
    };
    for (const auto& c : cases) EXPECT_EQ(shell_quote(c.text), c.expected) << c.text;
}

TEST(CsvField, QuotesCommasQuotesAndLineFeeds) {
    // A carriage return alone does not make a field quoted; only a comma, a double quote or a line
    // feed does.
    const Case cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a,b", "\"a,b\""},
        {"say \"hi\" and \"bye\"", "\"say \"\"hi\"\" and \"\"bye\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"carriage\rreturn", "carriage\rreturn"},
    };
    for (const auto& c : cases) EXPECT_EQ(csv_field(c.text), c.expected) << c.text;
}

TEST(JoinPaths, JoinsWithCommaAndEscapesWhatATerminalWouldAct) {
    struct PathCase {
        std::vector<std::filesystem::path> paths;
        std::string expected;
    };
    // The last case shows a non-UTF-8 byte, an ESC and a line feed each written as a hex escape,
    // while the space in "/b c" passes through unchanged.
    const PathCase cases[] = {
        {{}, ""},
        {{"/a"}, "/a"},
        {{"/a", "/b c", "rel"}, "/a, /b c, rel"},
        {{"/x/\xff", "/e\x1b[2Jsc", "/new\nline"}, "/x/\\xff, /e\\x1b[2Jsc, /new\\x0aline"},
    };
    for (const auto& c : cases) EXPECT_EQ(join_paths(c.paths), c.expected) << c.expected;
}

}  // namespace
}  // namespace zavlin
