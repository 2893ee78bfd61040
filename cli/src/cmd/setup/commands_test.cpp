/*
 * Tests the catalogue's three renderings: plain text when standard output is not a terminal,
 * painted text on a pseudo-terminal, and pretty-printed JSON. The plain-text test looks for
 * expected fragments in order. Each fragment must follow the one before it, and the last must end
 * the output.
 */
#include "cmd/setup/commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "testing/terminal.hpp"

namespace zavlin {
namespace {

// One command line: usage padded to 48 characters, one space, the summary.
std::string line(std::string_view usage, std::string_view summary) {
    // Mirrors the padding of the text form. A 30-character usage gets 18 spaces. A usage of 48 or
    // more characters gets none, so only the single separating space remains.
    const std::size_t pad = usage.size() < 48 ? 48 - usage.size() : 0;
    return "  " + std::string(usage) + std::string(pad, ' ') + " " + std::string(summary) + "\n";
}

TEST(CommandsText, GroupsPaddedUsagesAndSummaries) {
    test_support::PlainStdout plain;
    const std::string text = render_commands_text();
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    // The pieces in the order they must appear, the last one closing the text.
    const std::string pieces[] = {
        "Runtimes\n" + line("zv install <runtime@version> [--json]", "Install a runtime.") +
            line("zv uninstall <runtime@version>", "Remove an installed runtime."),
        line("zv use <runtime@version>", "Set the global default.") + "\nProjects\n" +
            line("zv pin <runtime@version>...", "Pin this project by writing `.zavlinrc`."),
        line("zv projects [--json]", "List registered projects without rescanning.") +
            "\nSecurity\n" +
            line("zv dashboard", "Print the whole security posture as one JSON object.") +
            line("zv audit [--fail-on=LEVEL] [--all] [--refresh] [--json]",
                 "Report end-of-life and known vulnerabilities.") +
            "\nSetup and diagnostics\n" +
            line("zv commands [--json]", "Show every zavlin command, with examples.") +
            // Longer than the column: exactly one space before the summary.
            "  zv setup [--shell zsh|bash|fish] [--no-rc] [--no-runtime] [--dry-run] [--json] "
            "Install the shims and put them on your PATH.\n",
        line("zv rehash", "Rebuild the shim resolution cache.") + "\n",
    };
    // Each search starts where the previous piece ended, so the pieces must appear in this order
    // and must not overlap. Other text may lie between them.
    std::size_t from = 0;
    for (const auto& piece : pieces) {
        const std::size_t at = text.find(piece, from);
        ASSERT_NE(at, std::string::npos) << piece;
        from = at + piece.size();
    }
    // rfind at position 0 checks that the text starts with the first piece.
    EXPECT_EQ(text.rfind(pieces[0], 0), 0u);
    // The last piece must end exactly at the end of the text.
    EXPECT_EQ(from, text.size());
    EXPECT_EQ(text.find("zv install node@lts"), std::string::npos);  // no examples
}

TEST(CommandsText, TitlesBoldAndSummariesDimOnATerminal) {
    test_support::PseudoTerminal terminal;
    // Skipped rather than failed where no pseudo-terminal can be opened.
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    test_support::StdoutTo to_terminal(terminal.slave());
    const std::string text = render_commands_text();
    EXPECT_EQ(text.rfind("\x1b[1mRuntimes\x1b[0m\n" + line("zv install <runtime@version> [--json]",
                                                           "\x1b[2mInstall a runtime.\x1b[0m"),
                         0),
              0u);
}

TEST(CommandsJson, PrettyKeySortedWithFinalNewline) {
    const std::string json = render_commands_json();
    // The JSON is an array of groups, and each group's first key holds its commands. Within a
    // command object, "detail" comes first.
    EXPECT_EQ(json.rfind("[\n  {\n    \"commands\": [\n      {\n        \"detail\": ", 0), 0u);
    EXPECT_EQ(json.substr(json.size() - 2), "]\n");
    EXPECT_NE(json.find("\n    \"group\": \"Setup and diagnostics\"\n"), std::string::npos);
    EXPECT_NE(json.find("\"group\": \"setup\""), std::string::npos);
}

}  // namespace
}  // namespace zavlin
