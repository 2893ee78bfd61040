/*
 * Tests the install file helpers on real files in a temporary folder. Most tests build a table of
 * cases, run one helper per case in a loop and check its result, the mode bits it leaves or the
 * path named in its error. The case name or paths are streamed into each expectation, so a failing
 * row names itself and the other rows still run.
 */
#include "workflow/install_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::read_text;
using test_support::TempDir;
using test_support::write_text;

// Masks st_mode with 07777 so the file-type bits drop out and only the permission, setuid, setgid
// and sticky bits are compared. A failed stat is recorded as a test failure and then yields the
// zero-initialized mode, 0.
mode_t mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The layout gives each branch of locate_install_binary a row: a tool folder with the shim beside
// the program, an app bundle whose shim exists only under Resources/bin, a folder with no shim,
// and a symlink in a pretend PATH folder.
TEST(LocateInstallBinary, PrefersTheVariableThenBesideTheRealProgram) {
    const TempDir tmp;
    const fs::path t = tmp.path();
    write_text(t / "tool/zavlin", "cli");
    write_text(t / "tool/zavlin-shim", "shim");
    write_text(t / "App/Contents/MacOS/zavlin", "cli");
    write_text(t / "App/Contents/Resources/bin/zavlin-shim", "shim");
    write_text(t / "elsewhere/my-shim", "shim");
    write_text(t / "lonely/zavlin", "cli");
    fs::create_directories(t / "onpath");
    // The link's own folder holds no shim, so the through-a-link row passes only because own_path
    // is canonicalized to tool/zavlin before its folder is taken.
    fs::create_symlink(t / "tool/zavlin", t / "onpath/zavlin");

    struct Case {
        const char* what;
        std::optional<std::string> variable;
        fs::path own;
        std::optional<fs::path> found;
    };
    // The app-bundle row expects the '..' left in place, because candidates are returned as joined
    // and not canonicalized. The gone row still finds the shim because canonical fails and the
    // given path's folder, tool, is used. The root row stops at has_relative_path, since "/" has
    // none.
    const Case cases[] = {
        {"beside", std::nullopt, t / "tool/zavlin", t / "tool/zavlin-shim"},
        {"variable wins", (t / "elsewhere/my-shim").native(), t / "tool/zavlin",
         t / "elsewhere/my-shim"},
        {"empty variable ignored", "", t / "tool/zavlin", t / "tool/zavlin-shim"},
        {"folder variable ignored", (t / "elsewhere").native(), t / "tool/zavlin",
         t / "tool/zavlin-shim"},
        {"missing variable ignored", (t / "nothing").native(), t / "tool/zavlin",
         t / "tool/zavlin-shim"},
        {"through a link", std::nullopt, t / "onpath/zavlin", t / "tool/zavlin-shim"},
        {"app bundle", std::nullopt, t / "App/Contents/MacOS/zavlin",
         t / "App/Contents/MacOS/../Resources/bin/zavlin-shim"},
        {"unresolvable own path used as given", std::nullopt, t / "tool/gone",
         t / "tool/zavlin-shim"},
        {"nothing there", std::nullopt, t / "lonely/zavlin", std::nullopt},
        {"the root", std::nullopt, "/", std::nullopt},
    };
    for (const auto& c : cases) {
        const ScopedEnv variable("ZAVLIN_SHIM", c.variable);
        EXPECT_EQ(locate_install_binary(c.own, "zavlin-shim", "ZAVLIN_SHIM"), c.found) << c.what;
    }
}

// canonical resolves links, '.', '..' and doubled slashes before the comparison. A hard link is a
// second real path to one file and so compares unequal. A missing path on either side gives false,
// not an error.
TEST(SameRealPath, ComparesResolvedPaths) {
    const TempDir tmp;
    const fs::path t = tmp.path();
    write_text(t / "a/prog", "x");
    write_text(t / "a/other", "x");
    fs::create_symlink(t / "a/prog", t / "link");
    fs::create_hard_link(t / "a/prog", t / "hard");

    struct Case {
        fs::path a;
        fs::path b;
        bool same;
    };
    const Case cases[] = {
        {t / "a/prog", t / "a/prog", true},
        {t / "a/./prog", t / "a//prog", true},
        {t / "link", t / "a/prog", true},
        {t / "a/../a/prog", t / "link", true},
        {t / "a/prog", t / "a/other", false},
        {t / "a/prog", t / "hard", false},  // the same file under two names is not one path
        {t / "a/prog", t / "missing", false},
        {t / "missing", t / "missing", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(same_real_path(c.a, c.b), c.same) << c.a << " " << c.b;
    }
}

TEST(CopyFileCreatingParents, CopiesContentAndModeIntoNewFolders) {
    const TempDir tmp;
    const fs::path src = tmp.path() / "src";
    write_text(src, "launcher bytes");
    // Mode 0750 differs from the usual default for new files, so the mode check shows that the
    // permission bits were copied.
    ASSERT_EQ(::chmod(src.c_str(), 0750), 0);

    const fs::path dst = tmp.path() / "home/libexec/zavlin-shim";
    ASSERT_TRUE(copy_file_creating_parents(src, dst));
    EXPECT_EQ(read_text(dst), "launcher bytes");
    EXPECT_EQ(mode_of(dst), 0750u);

    // Through a link to the source, too.
    fs::create_symlink(src, tmp.path() / "src-link");
    ASSERT_TRUE(copy_file_creating_parents(tmp.path() / "src-link", tmp.path() / "copy"));
    // copy_file follows the source link, so the copy is a regular file holding the target's bytes,
    // not a second link.
    EXPECT_FALSE(fs::is_symlink(tmp.path() / "copy"));
    EXPECT_EQ(read_text(tmp.path() / "copy"), "launcher bytes");
}

// node and npm start as two names for one file. Because the destination name is removed before the
// copy, the new bytes go into a new file and npm keeps the old content; writing through the
// existing name would change both.
TEST(CopyFileCreatingParents, ReplacesOnlyTheOneName) {
    const TempDir tmp;
    const fs::path bin = tmp.path() / "bin";
    write_text(bin / "node", "old launcher");
    fs::create_hard_link(bin / "node", bin / "npm");
    write_text(tmp.path() / "new", "new launcher");

    ASSERT_TRUE(copy_file_creating_parents(tmp.path() / "new", bin / "node"));
    EXPECT_EQ(read_text(bin / "node"), "new launcher");
    EXPECT_EQ(read_text(bin / "npm"), "old launcher");
}

// Each row gives the path the CoreError::Io must name and whether the old t/dst is gone. A failing
// copy has already removed dst, but a failure creating the parent folder returns before the
// remove, leaving t/dst in place.
TEST(CopyFileCreatingParents, Failures) {
    const TempDir tmp;
    const fs::path t = tmp.path();
    write_text(t / "file", "x");
    fs::create_directories(t / "folder");
    write_text(t / "dst", "old");

    struct Case {
        const char* what;
        fs::path src;
        fs::path dst;
        fs::path named;
        bool dst_removed;
    };
    const Case cases[] = {
        {"missing source", t / "missing", t / "dst", t / "dst", true},
        {"source is a folder", t / "folder", t / "dst", t / "dst", true},
        {"parent is a file", t / "file", t / "file/sub/dst", t / "file/sub", false},
    };
    for (const auto& c : cases) {
        // Rewritten each round because the earlier rows delete it.
        write_text(t / "dst", "old");
        const auto copied = copy_file_creating_parents(c.src, c.dst);
        ASSERT_FALSE(copied) << c.what;
        const auto* io = copied.error().get_if<CoreError::Io>();
        ASSERT_NE(io, nullptr) << c.what;
        EXPECT_EQ(io->path, c.named) << c.what;
        EXPECT_EQ(fs::exists(t / "dst"), !c.dst_removed) << c.what;
    }
}

// The starting modes include setuid (04755), 0777 and no bits at all, so passing shows the mode is
// set outright to 0755 rather than execute bits being added.
TEST(MakeExecutable, SetsExactly0755) {
    const TempDir tmp;
    const fs::path file = tmp.path() / "prog";
    write_text(file, "x");
    for (const mode_t before : {0644u, 04755u, 0700u, 0777u, 0u}) {
        ASSERT_EQ(::chmod(file.c_str(), before), 0);
        ASSERT_TRUE(make_executable(file));
        EXPECT_EQ(mode_of(file), 0755u) << std::oct << before;
    }

    // stat fails first, so io_error_at_errno reports the path with the ENOENT text.
    const auto missing = make_executable(tmp.path() / "gone");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(),
              "io error at " + (tmp.path() / "gone").native() + ": No such file or directory");
}

}  // namespace
}  // namespace zavlin
