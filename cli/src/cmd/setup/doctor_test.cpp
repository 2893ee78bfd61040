// `zavlin doctor` on a healthy and on broken homes, and its text form.

#include "cmd/setup/doctor.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "model/home.hpp"
#include "model/registry.hpp"
#include "model/runtime_kind.hpp"
#include "testing/terminal.hpp"
#include "testing/test_home.hpp"

namespace zavlin {
namespace {
namespace fs = std::filesystem;
using test_support::TestHome;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A machine after `setup --no-runtime`, with one node installed, one project registered and the
// shims first on PATH.
class DoctorCommand : public ::testing::Test {
protected:
    TestHome m_machine;
    // Declared after m_machine and so initialised after it, which means root() is ready here.
    fs::path m_project = m_machine.root() / "project";

    void SetUp() override {
        // An empty bin/node file under the version folder is enough for node 20.11.1 to count as
        // installed and intact.
        test_support::write_text(
            version_dir(m_machine.home(), RuntimeKind::node, "20.11.1") / "bin/node", "");
        fs::create_directories(m_project);
        ProjectRegistry registry;
        registry.projects.emplace_back();
        registry.projects.back().path = m_project;
        registry.projects.back().name = "project";
        ASSERT_TRUE(save_registry(m_machine.home(), registry));
        // The shim folder comes first on PATH, so the healthy run passes both PATH checks.
        m_machine.path = m_machine.bin().native() + ":/usr/bin:/bin";
        // setup --no-runtime writes the shims, shim.db and the shell block without fetching node,
        // which is already in place.
        const auto setup = m_machine.zavlin({"setup", "--no-runtime"});
        ASSERT_EQ(setup.status, 0) << setup.err;
    }
};

TEST_F(DoctorCommand, HealthyHomePassesEveryCheck) {
    // A healthy run exits 0 and prints nine passing checks followed by the ok line.
    const auto run = m_machine.zavlin({"doctor"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The shim.db generation differs from run to run, so it is replaced by G before the exact
    // comparison.
    const std::string out =
        std::regex_replace(run.out, std::regex("generation [0-9]+"), "generation G");
    const std::string home = m_machine.home().native();
    EXPECT_EQ(out,
              "zavlin doctor\n"
              "\n"
              "\u2713 zavlin home exists\n"
              "    " +
                  home +
                  "\n"
                  "\u2713 shims are installed\n"
                  "    10 shims in " +
                  home +
                  "/bin\n"
                  "\u2713 your shell config puts zavlin on PATH\n"
                  "    " +
                  (m_machine.user() / ".bash_profile").native() +
                  "\n"
                  "\u2713 this process has ~/.zavlin/bin on PATH\n"
                  "\u2713 no other node is ahead of zavlin on PATH\n"
                  "\u2713 shim.db is readable\n"
                  "    2 entries, generation G\n"
                  "\u2713 shim.db is up to date\n"
                  "\u2713 installed runtimes are intact\n"
                  "    1 installed\n"
                  "\u2713 registered projects still exist\n"
                  "    1 registered\n"
                  "\n"
                  "ok everything looks right.\n");

    const auto json = m_machine.zavlin({"doctor", "--json"});
    EXPECT_EQ(json.status, 0);
    // Passing checks carry no fix, so the JSON has no fix key at all.
    EXPECT_FALSE(contains(json.out, "\"fix\"")) << json.out;
    // The output ends with problems 0 after the checks array, followed by a final newline.
    EXPECT_TRUE(json.out.ends_with("\n  ],\n  \"problems\": 0\n}\n")) << json.out;
}

TEST_F(DoctorCommand, EachBreakageIsOneProblemWithItsFix) {
    const fs::path home = m_machine.home();
    const fs::path other = m_machine.root() / "other";
    const fs::path rc = m_machine.user() / ".bash_profile";
    // Each case breaks one thing on an otherwise healthy machine. The lines field holds the
    // failing check's output up to the next check's tick; for the last case it runs up to the
    // blank line before the summary.
    struct Case {
        std::string name;
        std::function<void()> breakage;
        std::string lines;  // the failing check as printed, and the line after it
    };
    // Some cases have no fix line (not on PATH, shadowed, broken runtime). For those, the next
    // check's tick follows straight after the detail.
    const Case cases[] = {
        {"missing shim", [&] { fs::remove(m_machine.bin() / "npx"); },
         "\u2717 shims are installed\n    nothing resolves through zavlin until they are\n"
         "    fix: zavlin setup\n\u2713"},
        {"no block", [&] { test_support::write_text(rc, "export A=1\n"); },
         "\u2717 your shell config puts zavlin on PATH\n    " + rc.native() +
             " has no zavlin block\n    fix: zavlin setup\n\u2713"},
        {"not on PATH", [&] { m_machine.path = (m_machine.root() / "empty").native(); },
         "\u2717 this process has ~/.zavlin/bin on PATH\n"
         "    open a new terminal; a GUI app never sees your shell's PATH\n\u2713"},
        {"shadowed",
         [&] {
             // A stray node in a folder listed before the shims shadows them.
             test_support::write_text(other / "node", "");
             m_machine.path = other.native() + ":" + m_machine.bin().native();
         },
         "\u2717 no other node is ahead of zavlin on PATH\n    " + (other / "node").native() +
             " would win instead\n\u2713"},
        {"corrupt shim.db",
         [&] { test_support::write_text(home / "shim.db", "not a cache at all"); },
         "\u2717 shim.db is readable\n"
         "    shim.db is corrupt: bad magic. Run `zv rehash` to rebuild it.\n"
         "    fix: zv rehash\n\u2713"},
        {"stale marker", [&] { test_support::write_text(home / "shim.stale", "node"); },
         "\u2717 shim.db is up to date\n    a shim took the slow path\n    fix: zv rehash\n\u2713"},
        {"broken runtime",
         [&] { fs::remove_all(version_dir(home, RuntimeKind::node, "20.11.1") / "bin"); },
         "\u2717 installed runtimes are intact\n    broken: node@20.11.1\n\u2713"},
        {"project gone", [&] { fs::remove_all(m_project); },
         "\u2717 registered projects still exist\n    1 no longer exist\n    fix: zv rehash\n\n"},
    };
    for (const auto& c : cases) {
        // SetUp runs again for each case to rebuild the healthy machine and reset PATH. On the
        // first pass it has already run once through the fixture.
        SetUp();
        c.breakage();
        const auto run = m_machine.zavlin({"doctor"});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_TRUE(contains(run.out, c.lines)) << c.name << ":\n" << run.out;
        // Each breakage must count as exactly one problem, so the other eight checks still pass.
        EXPECT_TRUE(run.out.ends_with("\n\n\u2717 1 problem(s) found.\n")) << c.name << run.out;

        const auto json = m_machine.zavlin({"doctor", "--json"});
        EXPECT_EQ(json.status, 1) << c.name;
        EXPECT_TRUE(json.out.ends_with("\n  \"problems\": 1\n}\n")) << c.name << json.out;
        // Removing and recreating the user folder, and removing the other folder, undoes the
        // rc-file and shadowing breakages. The next SetUp writes everything else again.
        fs::remove_all(m_machine.user());
        fs::remove_all(other);
        fs::create_directories(m_machine.user());
    }
}

TEST(DoctorText, ColoursMarksAndFixesOnATerminal) {
    DoctorReport report;
    // The report is built directly, without a home, so the painted text can be compared byte for
    // byte.
    push_check(report.checks, "path", true, "this process has ~/.zavlin/bin on PATH", "",
               std::nullopt);
    push_check(report.checks, "cache", false, "shim.db is up to date", "a shim took the slow path",
               "zv rehash");
    report.problems = 1;
    test_support::PseudoTerminal terminal;
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    std::string text;
    {
        // The redirection is scoped so that standard output is restored before the comparison.
        // Painting depends on stdout being the terminal while rendering.
        test_support::StdoutTo tty(terminal.slave());
        text = render_doctor(report);
    }
    // Marks are bold green or bold red, the title and the fix command are bold, and the detail and
    // the fix label are dim. The passing check's empty detail prints no line.
    EXPECT_EQ(text,
              "\x1b[1mzavlin doctor\x1b[0m\n\n"
              "\x1b[1;32m\u2713\x1b[0m this process has ~/.zavlin/bin on PATH\n"
              "\x1b[1;31m\u2717\x1b[0m shim.db is up to date\n"
              "    \x1b[2ma shim took the slow path\x1b[0m\n"
              "    \x1b[2mfix:\x1b[0m \x1b[1mzv rehash\x1b[0m\n"
              "\n"
              "\x1b[1;31m\u2717\x1b[0m 1 problem(s) found.\n");
}

}  // namespace
}  // namespace zavlin
