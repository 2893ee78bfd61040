/*
 * Tests that render_error prints a CliError's chain outermost first, that core errors bring their
 * causes along and are escaped, that "error:" is coloured only on a terminal, and that a handler
 * can return either a status or a core error as its CommandResult.
 */
#include "ui/cli_error.hpp"

#include <gtest/gtest.h>

#include "testing/terminal.hpp"

namespace zavlin {
namespace {

TEST(CliError, ChainsContextAndCoreCauses) {
    test_support::PlainStdout plain;
    struct Case {
        const char* name;
        CliError error;
        std::string rendered;
    };
    // In the context case, the io error's message comes first and its cause after it, with the
    // context pushed in front. In the hostile path, the ESC and BEL come out as hex escapes and
    // the byte 0xff comes out as U+FFFD. No expected text carries colour codes.
    const Case cases[] = {
        {"plain message", CliError("`zv ls` is not available yet"),
         "error: `zv ls` is not available yet\n"},
        {"core error without cause", CliError(CoreError::Config{"bad config"}),
         "error: bad config\n"},
        {"core error with cause and context",
         CliError(io_error_at("/h/x", IoError::from_errno(ENOENT)))
             .context("installing node v20.1.0"),
         "error: installing node v20.1.0\n"
         "  caused by: io error at /h/x: No such file or directory\n"
         "  caused by: No such file or directory\n"},
        {"core error naming a hostile path",
         CliError(io_error_at("/h/\x1b[2J\xff", IoError{{}, "gone\x07"})),
         "error: io error at /h/\\x1b[2J\uFFFD: gone\\x07\n  caused by: gone\\x07\n"},
        {"two contexts", CliError("inner").context("middle").context("outer"),
         "error: outer\n  caused by: middle\n  caused by: inner\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(render_error(c.error), c.rendered) << c.name;
}

TEST(CliError, ErrorWordIsRedWhenStdoutIsATerminal) {
    test_support::PseudoTerminal terminal;
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    std::string rendered;
    {
        test_support::StdoutTo to_terminal(terminal.slave());
        rendered = render_error(CliError("boom"));
    }
    EXPECT_EQ(rendered, "\x1b[1;31merror:\x1b[0m boom\n");
}

TEST(CommandResult, HandlersReturnStatusesOrErrors) {
    const auto handler = [](bool fail) -> CommandResult {
        // A CoreError variant returned as it is lands on the error side, and message() then gives
        // that core error's text.
        if (fail) return CoreError::NoHomeDir{};
        return ExitStatus{0};
    };
    EXPECT_EQ(*handler(false), 0);
    ASSERT_FALSE(handler(true));
    EXPECT_EQ(handler(true).error().message(),
              "could not determine the home directory (is $HOME set?)");
}

}  // namespace
}  // namespace zavlin
