/*
 * Runs real programs through run_process, mostly via "sh -c", and checks exit codes and signals,
 * separate capture of both outputs, argument and environment passing, the child's descriptors, and
 * the error texts when nothing can start.
 */
#include "util/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

namespace zavlin {
namespace {

// A failed start is recorded by the EXPECT and yields an empty ProcessOutput, so the test's later
// checks fail instead of dereferencing an error.
ProcessOutput run_shell(const std::string& script, const std::vector<EnvSetting>& env = {}) {
    auto ran = run_process({"sh", "-c", script}, env);
    EXPECT_TRUE(ran.has_value()) << (ran ? "" : ran.error().message());
    return ran ? *ran : ProcessOutput{};
}

TEST(RunProcess, ReportsHowTheProgramEnded) {
    struct Case {
        std::string script;
        std::optional<int> exit_code;
        int signal;
    };
    const Case cases[] = {
        {"exit 0", 0, 0},
        {"exit 3", 3, 0},
        {"exit 255", 255, 0},
        {"kill -TERM $$", std::nullopt, SIGTERM},
    };
    for (const auto& c : cases) {
        const auto out = run_shell(c.script);
        EXPECT_EQ(out.exit_code, c.exit_code) << c.script;
        EXPECT_EQ(out.signal, c.signal) << c.script;
        EXPECT_EQ(out.succeeded(), c.exit_code == 0) << c.script;
    }
}

TEST(RunProcess, CapturesBothOutputsSeparately) {
    const auto out = run_shell("printf out; printf err >&2; printf more");
    EXPECT_EQ(out.out, "outmore");
    EXPECT_EQ(out.err, "err");
}

TEST(RunProcess, DrainsLargeOutputOnBothPipes) {
    // Far beyond a pipe's buffer on each side, standard error filled first: reading the pipes
    // one after the other would leave the child blocked forever.
    const std::size_t size = 3 * 1024 * 1024;
    // Each block is 3 MiB; standard output gets one block plus "end\n", 4 bytes, and standard
    // error gets two blocks.
    const std::string n = std::to_string(size);
    const auto out = run_shell("head -c " + n + " /dev/zero >&2; head -c " + n +
                               " /dev/zero; head -c " + n + " /dev/zero >&2; echo end");
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(out.out.size(), size + 4);
    EXPECT_EQ(out.err.size(), 2 * size);
}

TEST(RunProcess, PassesArgumentsUnchangedWithoutAShell) {
    // printf repeats the "%s|" format for every argument, so the empty argument shows as "||" and
    // no quote, "$" or "*" is expanded.
    auto ran = run_process({"printf", "%s|", "a b", "$HOME", "*", "", "'q'"});
    ASSERT_TRUE(ran.has_value());
    EXPECT_EQ(ran->out, "a b|$HOME|*||'q'|");
}

TEST(RunProcess, AddsAndReplacesEnvironmentVariables) {
    // grep -c counts the HOME= entries, so the 1 shows the inherited HOME was replaced rather than
    // duplicated.
    const auto out = run_shell("printf '%s|%s|' \"$ZV_EXTRA\" \"$HOME\"; env | grep -c '^HOME='",
                               {{"ZV_EXTRA", "x y"}, {"HOME", "/elsewhere"}});
    EXPECT_EQ(out.out, "x y|/elsewhere|1\n");
    // Everything else is inherited.
    EXPECT_EQ(run_shell("printf %s \"$PATH\"").out, std::string(getenv("PATH")));
}

TEST(RunProcess, GivesTheChildAnEmptyStandardInputAndNoOtherDescriptors) {
    // A descriptor of ours opened without close-on-exec must not reach the child.
    const int stray = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 0);
    const std::string path = "/proc/self/fd/" + std::to_string(stray);
    // cat ends at once on /dev/null; /proc/self inside the shell names the child's own descriptor
    // table, so "leaked" prints only if the stray descriptor was inherited.
    const auto out =
        run_shell("cat; readlink /proc/self/fd/0; test -e " + path + " && echo leaked");
    ::close(stray);
    EXPECT_EQ(out.out, "/dev/null\n");
}

TEST(RunProcess, FailsWhenTheProgramCannotStart) {
    struct Case {
        std::vector<std::string> argv;
        std::string message;
    };
    // The messages join the context text with strerror's text; an empty argv is refused before any
    // pipe is made.
    const Case cases[] = {
        {{"zavlin-test-no-such-program"},
         "could not start \"zavlin-test-no-such-program\": No such file or directory"},
        {{"/nonexistent/prog", "x"},
         "could not start \"/nonexistent/prog\": No such file or directory"},
        {{}, "no program to start"},
    };
    for (const auto& c : cases) {
        auto ran = run_process(c.argv);
        ASSERT_FALSE(ran.has_value());
        EXPECT_EQ(ran.error().message(), c.message);
    }
}

}  // namespace
}  // namespace zavlin
