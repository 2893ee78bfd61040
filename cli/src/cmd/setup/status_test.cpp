// `zavlin status` through the states of a home, and its coloured headline.

#include "cmd/setup/status.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "testing/terminal.hpp"
#include "testing/test_home.hpp"

namespace zavlin {
namespace {
namespace fs = std::filesystem;
using test_support::TestHome;

// Three homes are checked: a fresh one, one with shims only, and one fully set up. Each prints its
// headline and the four aligned lines with the home's paths, plus the setup hint unless the shell
// is configured.
TEST(StatusCommand, HeadlineFollowsShimsAndShellConfig) {
    const std::string hint = "\nRun `zavlin setup` to add zavlin to your shell.\n";
    struct Case {
        std::string name;
        std::vector<std::string> setup;  // run first, when not empty
        std::string headline;
        bool hint;
    };
    const Case cases[] = {
        {"fresh", {}, "zavlin not installed\n", true},
        {"no rc",
         {"setup", "--no-runtime", "--no-rc"},
         "zavlin shims installed, shell not configured\n",
         true},
        {"set up", {"setup", "--no-runtime"}, "zavlin active\n", false},
    };
    for (const auto& c : cases) {
        TestHome machine;
        machine.shell = "/bin/zsh";
        if (!c.setup.empty()) {
            // ASSERT ends the whole test at the first failed setup, since the status that follows
            // would describe the wrong home.
            ASSERT_EQ(machine.zavlin(c.setup).status, 0) << c.name;
        }
        const auto run = machine.zavlin({"status"});
        EXPECT_EQ(run.status, 0) << c.name << run.err;
        const std::string home = machine.home().native();
        // The command line entry is the installed program under the home's libexec folder.
        EXPECT_EQ(run.out, c.headline + "  home           " + home +
                               "\n"
                               "  shims          " +
                               home +
                               "/bin\n"
                               "  shell config   " +
                               (machine.user() / ".zshrc").native() +
                               " (zsh)\n"
                               "  command line   " +
                               home + "/libexec/zavlin\n" + (c.hint ? hint : ""))
            << c.name;
    }
}

// With no shell set, setup configures bash and .bash_profile. Having the shims folder on PATH
// makes on_path true, and a shim.stale file in the home makes stale_cache true.
TEST(StatusCommand, JsonIsTheStatusView) {
    TestHome machine;
    // PATH holds only the shims folder, as it would after a shell loaded the block.
    machine.path = machine.bin().native();
    ASSERT_EQ(machine.zavlin({"setup", "--no-runtime"}).status, 0);
    test_support::write_text(machine.home() / "shim.stale", "node");
    const auto run = machine.zavlin({"status", "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string home = machine.home().native();
    EXPECT_EQ(run.out,
              "{\n"
              "  \"shims_installed\": true,\n"
              "  \"configured\": true,\n"
              "  \"on_path\": true,\n"
              "  \"shell\": \"bash\",\n"
              "  \"rc_file\": \"" +
                  (machine.user() / ".bash_profile").native() +
                  "\",\n"
                  "  \"bin_dir\": \"" +
                  home +
                  "/bin\",\n"
                  "  \"home\": \"" +
                  home +
                  "\",\n"
                  "  \"cli_path\": \"" +
                  home +
                  "/libexec/zavlin\",\n"
                  "  \"stale_cache\": true\n"
                  "}\n");
}

// render_status colours only when standard output is a terminal. Plain output has no escape codes,
// while a pseudo-terminal gets a bold name and a bold yellow middle state.
TEST(StatusText, HeadlineIsColouredOnlyOnATerminal) {
    const SetupStatusView view{.shims_installed = true,
                               .configured = false,
                               .on_path = false,
                               .shell = "zsh",
                               .rc_file = "/u/.zshrc",
                               .bin_dir = "/z/bin",
                               .home = "/z",
                               .cli_path = "/z/libexec/zavlin",
                               .stale_cache = false};
    {
        test_support::PlainStdout plain;
        EXPECT_TRUE(
            render_status(view).starts_with("zavlin shims installed, shell not configured\n"));
    }
    test_support::PseudoTerminal terminal;
    // Where no pseudo-terminal can be opened, the coloured half is skipped instead of failing.
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    // Standard output goes to the pseudo-terminal's slave end for the rest of the test, so the
    // colour check sees a terminal.
    test_support::StdoutTo tty(terminal.slave());
    EXPECT_TRUE(render_status(view).starts_with(
        "\x1b[1mzavlin\x1b[0m \x1b[1;33mshims installed, shell not configured\x1b[0m\n"));
}

}  // namespace
}  // namespace zavlin
