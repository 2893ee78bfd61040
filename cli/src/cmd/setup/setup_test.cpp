// `zavlin setup` run as a user would: the built program in a temporary home, then a new shell
// that reads the configuration setup wrote.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "model/home.hpp"
#include "model/runtime_kind.hpp"
#include "login_shell/rc_block.hpp"
#include "testing/fixture_server.hpp"
#include "testing/release_fixtures.hpp"
#include "testing/temp_dir.hpp"
#include "testing/test_home.hpp"

namespace zavlin {
namespace {
namespace fs = std::filesystem;
using test_support::TestHome;

// True when `text` begins with `prefix`: rfind starting at position 0 can only match there.
bool starts_with(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Inode of `path`, or 0 when stat fails; an equal value before and after a run shows the file was
// not swapped for a new one.
ino_t inode_of(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Writes an empty file where the runtime's binary lives in its version folder, so setup sees that
// runtime as installed with nothing downloaded.
void install_fake(const TestHome& machine, RuntimeKind kind, const std::string& version) {
    test_support::write_text(
        version_dir(machine.home(), kind, version) / "bin" / std::string(runtime_kind_name(kind)),
        "");
}

// One shell under test; `flags` ends with -c so that the probe follows as the command string.
struct ShellCase {
    Shell shell;
    std::string program;
    fs::path rc;  // below the user's home
    std::vector<std::string> flags;
    std::string probe;       // prints PATH, how `zv` is defined, node, zavlin, and runs zv
    std::string zv_defined;  // a line of the probe's output
};

TEST(SetupCommand, NewShellsFindTheShimsAndForgetThemAfterUninstall) {
    // POSIX shells report the alias through `type`, while fish gets its own probe further down
    // that joins PATH with colons and lists its abbreviations.
    const std::string posix_probe =
        "printf '%s\\n' \"$PATH\"; type zv; command -v node; command -v zavlin; zv --version";
    // bash reads .bash_profile only as a login shell, hence -l beside -i; zsh and fish read their
    // files when interactive.
    const ShellCase cases[] = {
        {Shell::bash,
         "/usr/bin/bash",
         ".bash_profile",
         {"-l", "-i", "-c"},
         posix_probe,
         "zv is aliased to `zavlin'"},
        {Shell::zsh,
         "/usr/bin/zsh",
         ".zshrc",
         {"-i", "-c"},
         posix_probe,
         "zv is an alias for zavlin"},
        {Shell::fish,
         "/usr/bin/fish",
         ".config/fish/config.fish",
         {"-i", "-c"},
         "string join : $PATH; abbr --show; command -v node; command -v zavlin; "
         "zavlin --version",
         "abbr -a -- zv zavlin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        TestHome machine;
        machine.shell = c.program;
        const fs::path rc = machine.user() / c.rc;
        const fs::path bin = machine.bin();
        // A line of the user's own that the block must be appended after and that uninstall must
        // keep.
        test_support::write_text(rc, "# mine\n");

        // Setup adds the block and tells how to load it.
        const auto first = machine.zavlin({"setup", "--no-runtime"});
        EXPECT_EQ(first.status, 0) << first.err;
        EXPECT_TRUE(contains(first.out, "added " + std::string(shell_name(c.shell)) + " block in " +
                                            rc.native() + "\n"))
            << first.out;
        // The existing text already ends in a newline, so exactly one empty line separates it from
        // the block.
        EXPECT_EQ(test_support::read_text(rc), "# mine\n\n" + render_rc_block(c.shell, bin));

        // A new interactive shell reads it.
        std::vector<std::string> args = c.flags;
        args.push_back(c.probe);
        const auto session = machine.session(c.program, args);
        // The shims folder must come first on PATH so its node wins over any other.
        EXPECT_TRUE(starts_with(session.out, bin.native() + ":")) << session.out << session.err;
        EXPECT_TRUE(contains(session.out, c.zv_defined + "\n")) << session.out;
        EXPECT_TRUE(contains(session.out, (bin / "node").native() + "\n")) << session.out;
        EXPECT_TRUE(contains(session.out, (bin / "zavlin").native() + "\n")) << session.out;
        EXPECT_TRUE(contains(session.out, "zavlin 0.1.0\n")) << session.out;
        // fs::equivalent follows links, so this holds whether the node shim is a hard or symbolic
        // link to the launcher in libexec.
        EXPECT_TRUE(fs::equivalent(bin / "node", machine.home() / "libexec" / "zavlin-shim"));

        // Again: nothing to change, the file is not rewritten.
        const ino_t before = inode_of(rc);
        const auto again = machine.zavlin({"setup", "--no-runtime"});
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_TRUE(contains(again.out, "unchanged " + rc.native() + " is already set up\n"))
            << again.out;
        EXPECT_EQ(inode_of(rc), before);

        // Uninstalling removes the block and the links and keeps the rest of the file.
        const auto removed = machine.zavlin({"uninstall-shell"});
        EXPECT_EQ(removed.status, 0) << removed.err;
        EXPECT_TRUE(contains(removed.out, "removed zavlin block from " + rc.native() + "\n"));
        EXPECT_EQ(test_support::read_text(rc), "# mine\n");
        // symlink_status looks at the link itself, so even a dangling zavlin link would still
        // count as present.
        EXPECT_FALSE(fs::exists(fs::symlink_status(bin / "zavlin")));
        EXPECT_FALSE(fs::exists(bin / "node"));
        // The launcher is gone, but the libexec folder itself stays.
        EXPECT_TRUE(fs::is_empty(machine.home() / "libexec"));
        const auto after = machine.session(c.program, args);
        // A shell started after uninstall no longer shows the shims folder anywhere in its output.
        EXPECT_FALSE(contains(after.out, bin.native())) << after.out;
    }
}

// Whether the rc file is missing, empty, or has one line with or without a trailing newline, a
// missing or empty file ends up holding only the block. A non-empty one gets the block after
// exactly one empty line.
TEST(SetupCommand, BlockJoinsTheRcFileAfterOneEmptyLine) {
    const std::optional<std::string> before[] = {std::nullopt, "", "export A=1", "export A=1\n"};
    // "export A=1" without a newline gains one plus the empty line, giving the same prefix as the
    // case that already had it.
    const std::string expected_prefix[] = {"", "", "export A=1\n\n", "export A=1\n\n"};
    for (std::size_t i = 0; i < std::size(before); ++i) {
        TestHome machine;
        machine.shell = "/bin/zsh";
        const fs::path rc = machine.user() / ".zshrc";
        if (before[i]) test_support::write_text(rc, *before[i]);
        const auto run = machine.zavlin({"setup", "--no-runtime"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(test_support::read_text(rc),
                  expected_prefix[i] + render_rc_block(Shell::zsh, machine.bin()))
            << i;
    }
}

// The whole standard output of a first setup, in order: the shims and their names, the rebuilt
// shim.db, the block, then how to load it.
TEST(SetupCommand, PrintsWhatItDidInOrder) {
    TestHome machine;
    machine.shell = "/bin/zsh";
    const auto run = machine.zavlin({"setup", "--no-runtime"});
    EXPECT_EQ(run.status, 0) << run.err;
    const fs::path rc = machine.user() / ".zshrc";
    EXPECT_EQ(run.out, "installed 10 shims in " + machine.bin().native() +
                           "\n"
                           "  bun, bunx, corepack, deno, node, npm, npx, pnpm, pnpx, yarn\n"
                           "  shim.db rebuilt: 1 entries\n"
                           "added zsh block in " +
                           rc.native() +
                           "\n"
                           "\n"
                           "Open a new terminal, or run:\n"
                           "  source " +
                           rc.native() +
                           "\n"
                           "\n"
                           "Then `zv` and `node` come from zavlin. Check with `zv doctor`.\n");
    EXPECT_EQ(run.err, "");
}

// A home with a space single-quotes the pasted source command. fish is told to run exec fish
// instead. Once the shims are on PATH, the loading hint is left out.
TEST(SetupCommand, PastedCommandsAreQuotedForTheShell) {
    TestHome machine("my user");
    machine.shell = "/bin/zsh";
    const auto run = machine.zavlin({"setup", "--no-runtime"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "  source '" + (machine.user() / ".zshrc").native() + "'\n"))
        << run.out;

    machine.shell = "/usr/bin/fish";
    const auto fish = machine.zavlin({"setup", "--no-runtime"});
    EXPECT_TRUE(contains(fish.out, "Open a new terminal, or run:\n  exec fish\n")) << fish.out;

    // PATH starting with the shims folder looks like a shell that has already loaded the block.
    machine.path = machine.bin().native() + ":/usr/bin";
    const auto on_path = machine.zavlin({"setup", "--no-runtime"});
    EXPECT_FALSE(contains(on_path.out, "Open a new terminal")) << on_path.out;
}

// --shell is matched case-insensitively and picks the file over $SHELL. --no-rc still installs the
// shims and shim.db, and it prints the default bash block for the user to add by hand instead of
// the closing hint.
TEST(SetupCommand, ShellOptionAndNoRc) {
    {
        TestHome machine;
        const auto run = machine.zavlin({"setup", "--no-runtime", "--shell", "ZSH"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(
            contains(run.out, "added zsh block in " + (machine.user() / ".zshrc").native() + "\n"));
        EXPECT_FALSE(fs::exists(machine.user() / ".bash_profile"));
    }
    {
        TestHome machine;
        const auto run = machine.zavlin({"setup", "--no-runtime", "--no-rc"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(contains(run.out, "\nnote: skipped the shell config. Add this yourself:\n" +
                                          render_rc_block(Shell::bash, machine.bin()) + "\n"))
            << run.out;
        EXPECT_TRUE(fs::exists(machine.home() / "shim.db"));
        EXPECT_FALSE(fs::exists(machine.user() / ".bash_profile"));
        EXPECT_FALSE(contains(run.out, "Then `zv`"));
    }
}

// Each failing setup exits 1 with its error and keeps what came before. Shims and shim.db exist
// only when the failure came after them, and no .bash_profile is ever created.
TEST(SetupCommand, FailuresLeaveEarlierStepsInPlace) {
    struct Case {
        std::string name;
        std::function<void(TestHome&)> prepare;
        std::vector<std::string> words;
        std::string err_prefix;
        bool shims_after;
        bool db_after;
        // The built program by default; only the launcher case runs the lone copy.
        fs::path program = ZAVLIN_CLI_PATH;
    };
    // The build keeps the launcher beside zavlin: a copy without one shows the launcher missing.
    const test_support::TempDir alone("zavlin-alone");
    fs::copy_file(ZAVLIN_CLI_PATH, alone / "zavlin");
    // The error message names the copy by its canonical path.
    const std::string lonely_program = fs::canonical(alone / "zavlin").native();
    // With nothing published, fetching the node release index answers HTTP 404.
    FixtureServer releases;  // publishes nothing
    // Shell errors arrive after the shims and shim.db are written. A failed node fetch arrives
    // after the shims but before shim.db. An installed bun alone still makes setup fetch node.
    const Case cases[] = {
        {"no launcher",
         [](TestHome& m) { m.with_shim = false; },
         {"setup", "--no-runtime"},
         "error: could not find the `zavlin-shim` binary next to " + lonely_program +
             ".\n  It ships alongside `zavlin`; set ZAVLIN_SHIM=/path/to/zavlin-shim if you "
             "moved it.\n",
         false,
         false,
         lonely_program},
        {"unsupported shell",
         [](TestHome&) {},
         {"setup", "--no-runtime", "--shell", "tcsh"},
         "error: unsupported shell `tcsh` (expected zsh, bash or fish)\n",
         true,
         true},
        {"unknown $SHELL",
         [](TestHome& m) { m.shell = "/bin/ksh"; },
         {"setup", "--no-runtime"},
         "error: could not tell which shell you use from $SHELL.\n  Pass one explicitly: "
         "zavlin setup --shell zsh\n",
         true,
         true},
        {"node needed",
         [](TestHome&) {},
         {"setup"},
         "error: unexpected response from " + releases.url("/node/index.json") + ": HTTP 404\n",
         true,
         false},
        {"bun does not count",
         [](TestHome& m) { install_fake(m, RuntimeKind::bun, "1.1.0"); },
         {"setup"},
         "error: unexpected response from " + releases.url("/node/index.json") + ": HTTP 404\n",
         true,
         false},
    };
    for (const auto& c : cases) {
        TestHome machine;
        machine.service_base = releases.base_url();
        c.prepare(machine);
        test_support::ChildSpec spec = machine.zavlin_spec(c.words, machine.user());
        // The program is swapped in directly, so the launcher case runs the copy with no launcher
        // beside it.
        spec.exe = c.program;
        const auto run = test_support::run_child(spec);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_TRUE(starts_with(run.err, c.err_prefix)) << c.name << ": " << run.err;
        EXPECT_EQ(fs::exists(machine.bin() / "node"), c.shims_after) << c.name;
        EXPECT_EQ(fs::exists(machine.home() / "shim.db"), c.db_after) << c.name;
        EXPECT_FALSE(fs::exists(machine.user() / ".bash_profile")) << c.name;
    }
}

// rc paths that are not regular files, or are too big, make setup fail with an io error that names
// the path. The shims and shim.db come first and remain, and nothing is created through a dangling
// link.
TEST(SetupCommand, HostileRcFilesAreNamedAndLeftAlone) {
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> place;
        std::string err_tail;  // "{user}" stands for the user's home folder
    };
    const Case cases[] = {
        {"named pipe", [](const fs::path& rc) { ASSERT_EQ(::mkfifo(rc.c_str(), 0600), 0); },
         "not a regular file (a named pipe)"},
        {"link to /dev/zero", [](const fs::path& rc) { fs::create_symlink("/dev/zero", rc); },
         "not a regular file (a character device)"},
        {"over the limit",
         [](const fs::path& rc) {
             test_support::write_text(rc, "");
             // One byte past 8 MiB, the smallest size that must be refused.
             fs::resize_file(rc, 8 * 1024 * 1024 + 1);
         },
         "larger than 8 MiB"},
        {"dangling link", [](const fs::path& rc) { fs::create_symlink("dotfiles/profile", rc); },
         "a symbolic link to {user}/dotfiles/profile, which does not exist; nothing was written"},
    };
    for (const auto& c : cases) {
        TestHome machine;
        const fs::path rc = machine.user() / ".bash_profile";
        c.place(rc);
        test_support::ChildSpec spec =
            machine.zavlin_spec({"setup", "--no-runtime"}, machine.user());
        // A setup that blocked reading the pipe or the device ends the test at the timeout rather
        // than hanging it.
        spec.timeout = std::chrono::seconds(30);
        const auto run = test_support::run_child(spec);
        EXPECT_EQ(run.status, 1) << c.name;
        std::string tail = c.err_tail;
        // Replaces the first "{user}", whose length is 6, with the user's home.
        if (const auto at = tail.find("{user}"); at != std::string::npos)
            tail.replace(at, 6, machine.user().native());
        EXPECT_EQ(run.err, "error: io error at " + rc.native() + ": " + tail +
                               "\n  caused by: " + tail + "\n")
            << c.name;
        // The shims and the cache came first and stay; nothing was created for the rc file.
        EXPECT_TRUE(fs::exists(machine.bin() / "node")) << c.name;
        EXPECT_TRUE(fs::exists(machine.home() / "shim.db")) << c.name;
        // The folder the dangling link points into was not created.
        EXPECT_FALSE(fs::exists(machine.user() / "dotfiles")) << c.name;
    }
}

// With no runtime present, setup fetches node@lts from the fixture server, installs its one LTS
// release and records that version in config.json.
TEST(SetupCommand, InstallsNodeWhenNoneIsThere) {
    FixtureServer server;
    test_support::ReleaseFixtures releases(server);
    releases.add({.kind = RuntimeKind::node, .version = "20.11.1", .lts = "iron"});
    TestHome machine;
    machine.service_base = server.base_url();
    const auto run = machine.zavlin({"setup"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out,
                         "no runtime installed yet \u2014 fetching node@lts\n"
                         "installed node v20.11.1\n"))
        << run.out;
    EXPECT_TRUE(fs::is_regular_file(version_dir(machine.home(), RuntimeKind::node, "20.11.1") /
                                    "bin" / "node"));
    EXPECT_TRUE(contains(test_support::read_text(config_path(machine.home())), "\"20.11.1\""));
}

// A node already in the home skips the runtime step, so no note is printed, yet shim.db is still
// rebuilt.
TEST(SetupCommand, InstalledNodeSkipsTheRuntimeStep) {
    TestHome machine;
    install_fake(machine, RuntimeKind::node, "20.11.1");
    const auto run = machine.zavlin({"setup"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(contains(run.out, "note:")) << run.out;
    EXPECT_TRUE(contains(run.out, "  shim.db rebuilt: 1 entries\n")) << run.out;
}

// The dry run uses the shell of $SHELL even when --shell names another, and it writes nothing.
// After a real setup with node present, it reports the shims as already there and the block as
// present, with no runtime step. --json carries the same facts.
TEST(SetupCommand, DryRunDescribesTheShellOfTheEnvironmentAndChangesNothing) {
    TestHome machine;
    machine.shell = "/bin/zsh";
    const auto run = machine.zavlin({"setup", "--dry-run", "--shell", "fish"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string bin = machine.bin().native();
    EXPECT_EQ(run.out,
              "zavlin setup would:\n"
              "  install 10 shims into " +
                  bin +
                  "\n"
                  "  add these lines to " +
                  (machine.user() / ".zshrc").native() +
                  " (zsh):\n"
                  "    # >>> zavlin >>>\n"
                  "    export PATH=\"" +
                  bin +
                  ":$PATH\"\n"
                  "    alias zv=\"zavlin\"\n"
                  "    # <<< zavlin <<<\n"
                  "  and install node@lts, because shims with nothing behind them make "
                  "every `node` call fail\n"
                  "\n"
                  "Nothing was changed. Run `zv setup` to apply.\n");
    // Not even the zavlin home folder exists after the dry run.
    EXPECT_FALSE(fs::exists(machine.home()));

    // Once set up, and with node there, the preview says so.
    install_fake(machine, RuntimeKind::node, "20.11.1");
    ASSERT_EQ(machine.zavlin({"setup", "--no-runtime"}).status, 0);
    const auto done = machine.zavlin({"setup", "--dry-run"});
    EXPECT_EQ(done.out,
              "zavlin setup would:\n"
              "  install 10 shims into " +
                  bin +
                  " (already there)\n"
                  "  leave " +
                  (machine.user() / ".zshrc").native() +
                  " alone \u2014 it already has the block\n"
                  "\n"
                  "Nothing was changed. Run `zv setup` to apply.\n");

    const auto json = machine.zavlin({"setup", "--dry-run", "--json"});
    EXPECT_EQ(json.status, 0);
    // The JSON opens with shell and rc_file and ends with the shim names as an array, yarn last.
    EXPECT_TRUE(starts_with(json.out, "{\n  \"shell\": \"zsh\",\n  \"rc_file\": \"" +
                                          (machine.user() / ".zshrc").native() + "\",\n"))
        << json.out;
    EXPECT_TRUE(contains(json.out,
                         "\n  \"already_configured\": true,\n  \"shims_installed\": "
                         "true,\n  \"will_install_runtime\": false,\n"))
        << json.out;
    EXPECT_TRUE(json.out.ends_with("    \"yarn\"\n  ]\n}\n")) << json.out;
}

}  // namespace
}  // namespace zavlin
