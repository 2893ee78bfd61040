// The folder the resolution commands work on.

#include "cmd/projects/target_dir.hpp"

#include <gtest/gtest.h>

#include "testing/test_home.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

// Dot segments, a trailing slash, a symbolic link and a .. step all come back as root/a/b. A
// missing folder fails with the system's message, and a path holding a NUL byte is refused before
// the system is asked, shown with the byte escaped.
TEST(TargetDir, DirValueIsMadeRealOrRefused) {
    const test_support::TempDir root("zavlin-target");
    fs::create_directories(root / "a/b");
    // The link target is relative, so it resolves against the folder holding the link.
    fs::create_directory_symlink("a/b", root / "link");
    struct Case {
        fs::path dir;
        std::optional<fs::path> real;  // none: refused
        std::string cause;
        std::string shown;  // the refused folder as the error names it, below the root
    };
    const Case cases[] = {
        {root / "a/b", root / "a/b", "", ""},
        {root / "a/./b/", root / "a/b", "", ""},
        {root / "link", root / "a/b", "", ""},
        {root / "a/b/../b", root / "a/b", "", ""},
        {root / "missing", std::nullopt, "No such file or directory", "/missing"},
        {fs::path(root.path().native() + "/a" + std::string(1, '\0') + "b"), std::nullopt,
         "Invalid argument", "/a\\x00b"},
    };
    for (const auto& c : cases) {
        const auto resolved = resolve_target_dir(c.dir);
        if (c.real) {
            ASSERT_TRUE(resolved) << c.dir;
            EXPECT_EQ(*resolved, *c.real);
        } else {
            ASSERT_FALSE(resolved) << c.dir;
            // The chain is the context naming the folder, then the cause.
            EXPECT_EQ(resolved.error().chain(),
                      (std::vector<std::string>{
                          "no such directory: " + root.path().native() + c.shown, c.cause}));
        }
    }
}

// Each command runs in a folder that is removed. It must exit with status 1 and print nothing on
// standard output, with the current-directory error and its cause on standard error.
TEST(TargetDir, WorkingFolderThatIsGone) {
    test_support::TestHome h;
    const std::vector<std::vector<std::string>> commands = {
        {"which", "node"}, {"current"}, {"__exec", "node", "--", "x"}};
    for (const auto& args : commands) {
        // The folder is asked for anew each round, since every run removes it.
        const fs::path gone = h.folder("gone");
        const test_support::ChildRun run = test_support::run_child({.exe = ZAVLIN_CLI_PATH,
                                                                    .argv0 = std::nullopt,
                                                                    .args = args,
                                                                    .cwd = gone,
                                                                    .env = h.env(),
                                                                    .remove_cwd = true});
        EXPECT_EQ(run.status, 1) << args[0];
        EXPECT_EQ(run.out, "") << args[0];
        EXPECT_EQ(
            run.err,
            "error: could not read the current directory\n  caused by: No such file or directory\n")
            << args[0];
    }
}

}  // namespace
}  // namespace zavlin
