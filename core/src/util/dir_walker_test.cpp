/*
 * Checks walk_dirs against small trees built in a temporary folder, one tree per case or test.
 * Each test lays out folders and files with make or write, walks them, and compares the visited
 * paths with what the header's rules predict. Paths are made relative to the root, and folders get
 * a trailing "/". The fixture's walk helper gathers visits from several threads under a mutex,
 * flags any path seen twice, can hand back the report, and can run a hook at each visit that tests
 * use to change the tree mid-walk. Some tests rely on the host: /proc/self/fd, fork, and a git
 * executable.
 */
#include "util/dir_walker.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/temp_dir.hpp"
#include "util/interrupt_scope.hpp"
#include "util/process.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using Paths = std::set<std::string>;

// m_tmp is set from m_dir because members are initialised in declaration order, so m_dir must stay
// declared above it.
class DirWalkerTest : public ::testing::Test {
protected:
    // Creates folders (ending in "/") and files (with `text`) below `base`.
    static void make(const fs::path& base, const std::vector<std::string>& paths,
                     const std::string& text = "x") {
        for (const auto& path : paths) {
            // A path ending in "/" becomes a folder only; any other path gets its parent folders
            // first, since an ofstream does not create them, and is then written with text.
            if (path.ends_with('/')) {
                fs::create_directories(base / path);
            } else {
                fs::create_directories((base / path).parent_path());
                // The temporary stream is closed at the end of the statement, so the file is
                // complete before any walk reads it.
                std::ofstream(base / path) << text;
            }
        }
    }
    // Like make for one file, but taking a full path; the ignore files and git's config go through
    // it.
    static void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    // The visited paths relative to `root` ("." for the root itself), folders ending in "/";
    // `hook` runs at every visit, after it is written down.
    static Paths walk(const fs::path& root, const WalkOptions& options,
                      const WalkFilter& filter = {}, WalkReport* report = nullptr,
                      const WalkVisitor& hook = {}) {
        // The visitor runs on the walk's worker threads, so seen is shared and guarded by this
        // mutex.
        std::mutex mutex;
        Paths seen;
        auto done = walk_dirs({root}, options, filter, [&](const WalkEntry& entry) {
            // The hook runs before the entry is recorded, so a hook that throws leaves that entry
            // out of seen.
            if (hook) hook(entry);
            // The root relative to itself gives ".", so it stays "." with no slash; a folder
            // root/a/b becomes "a/b/".
            std::string rel = fs::path(entry.path).lexically_relative(root).generic_string();
            if (entry.is_dir() && rel != ".") rel += '/';
            std::lock_guard lock(mutex);
            // A failed insert means the same path reached the visitor twice.
            EXPECT_TRUE(seen.insert(rel).second) << "visited twice: " << rel;
        });
        // The report is moved out only when the caller asked for it.
        if (report) *report = std::move(done);
        return seen;
    }

    test_support::TempDir m_dir{"zavlin-walk"};
    fs::path m_tmp = m_dir.path();
};

// Every case walks the same tree; each expectation is everything minus what its option or filter
// leaves out.
TEST_F(DirWalkerTest, AppliesDepthHiddenSkipListExcludesAndFilter) {
    const fs::path root = m_tmp / "root";
    make(root, {"a/f.txt", "a/b/c/deep.txt", ".hidden/h.txt", ".dotfile", "node_modules/pkg/",
                "build/out.txt", "Build/x.txt", "skip-me/inner/"});
    // Every entry under root when hidden names are walked and nothing else is left out.
    const Paths everything = {".",
                              "a/",
                              "a/f.txt",
                              "a/b/",
                              "a/b/c/",
                              "a/b/c/deep.txt",
                              ".hidden/",
                              ".hidden/h.txt",
                              ".dotfile",
                              "node_modules/",
                              "node_modules/pkg/",
                              "build/",
                              "build/out.txt",
                              "Build/",
                              "Build/x.txt",
                              "skip-me/",
                              "skip-me/inner/"};
    auto without = [&](std::initializer_list<const char*> gone) {
        Paths paths = everything;
        for (const char* path : gone) paths.erase(path);
        return paths;
    };
    // The defaults drop only names beginning with "." and everything below them.
    const Paths visible = without({".hidden/", ".hidden/h.txt", ".dotfile"});

    struct Case {
        std::string name;
        WalkOptions options;
        WalkFilter filter;
        Paths expected;
    };
    WalkOptions hidden;
    hidden.hidden = true;
    // The root has depth 0, so depth 1 keeps the root's own entries and depth 2 adds theirs:
    // "a/b/" is visited at depth 2 but deep.txt, two levels below it, is not.
    WalkOptions depth0, depth1, depth2;
    depth0.max_depth = 0;
    depth1.max_depth = 1;
    depth2.max_depth = 2;
    WalkOptions skip;
    // Names match whole and by case: "build" drops build/ but keeps Build/, and a file name such
    // as "f.txt" is dropped too.
    skip.skip_names = {"node_modules", "build", "f.txt"};
    WalkOptions excluded;
    // Spelled differently from the walk's paths: only the components count.
    excluded.excludes = {(root.string() + "//a/./b/"), root / "skip-me" / "inner"};
    // The root itself is left out, and the walk visits nothing, in two ways: by excluding m_tmp, a
    // folder above it, or by putting its own name "root" in the skip list.
    WalkOptions root_excluded;
    root_excluded.excludes = {m_tmp};
    WalkOptions root_skipped;
    root_skipped.skip_names = {"root"};
    // Rejecting skip-me also drops skip-me/inner/, since a folder the filter leaves out is not
    // entered.
    const WalkFilter no_skip_me = [](const WalkEntry& e) {
        return fs::path(e.path).filename() != "skip-me";
    };

    const Case cases[] = {
        {"defaults", {}, {}, visible},
        {"hidden", hidden, {}, everything},
        {"depth 0", depth0, {}, {"."}},
        {"depth 1", depth1, {}, {".", "a/", "node_modules/", "build/", "Build/", "skip-me/"}},
        {"depth 2",
         depth2,
         {},
         {".", "a/", "a/f.txt", "a/b/", "node_modules/", "node_modules/pkg/", "build/",
          "build/out.txt", "Build/", "Build/x.txt", "skip-me/", "skip-me/inner/"}},
        {"skip list",
         skip,
         {},
         without({".hidden/", ".hidden/h.txt", ".dotfile", "node_modules/", "node_modules/pkg/",
                  "build/", "build/out.txt", "a/f.txt"})},
        {"excludes",
         excluded,
         {},
         without({".hidden/", ".hidden/h.txt", ".dotfile", "a/b/", "a/b/c/", "a/b/c/deep.txt",
                  "skip-me/inner/"})},
        {"root excluded", root_excluded, {}, {}},
        {"root in skip list", root_skipped, {}, {}},
        {"filter",
         {},
         no_skip_me,
         without({".hidden/", ".hidden/h.txt", ".dotfile", "skip-me/", "skip-me/inner/"})},
    };
    for (const auto& c : cases) {
        // The case name tells which row of the table differs.
        EXPECT_EQ(walk(root, c.options, c.filter), c.expected) << c.name;
    }
}

// Four roots: a folder, a missing path, a folder with a file, and a plain file. The depth is
// appended to each visit, so "r2/y.txt1" is r2/y.txt at depth 1 and "file.txt0" is a root.
TEST_F(DirWalkerTest, WalksEveryRootAndReportsMissingOnes) {
    make(m_tmp, {"r1/x/", "r2/y.txt", "file.txt"});
    std::mutex mutex;
    Paths seen;
    const auto report =
        walk_dirs({m_tmp / "r1", m_tmp / "missing", m_tmp / "r2", m_tmp / "file.txt"}, {}, {},
                  [&](const WalkEntry& entry) {
                      std::lock_guard lock(mutex);
                      seen.insert(fs::path(entry.path).lexically_relative(m_tmp).generic_string() +
                                  (entry.is_dir() ? "/" : "") + std::to_string(entry.depth));
                  });
    EXPECT_EQ(seen, (Paths{"r1/0", "r1/x/1", "r2/0", "r2/y.txt1", "file.txt0"}));
    // The missing root costs one io error; the other roots are still walked and the report is not
    // marked failed.
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0].path, m_tmp / "missing");
    EXPECT_EQ(report.errors[0].kind, WalkErrorKind::io);
    EXPECT_FALSE(report.failed);
}

TEST_F(DirWalkerTest, FollowsLinksWithoutLooping) {
    const fs::path root = m_tmp / "root";
    make(root, {"a/b/f.txt"});
    // Link targets are resolved from the link's own folder: up leads from a/b to root, self leads
    // back to a, and link leads to a/b.
    fs::create_directory_symlink("../..", root / "a" / "b" / "up");
    fs::create_directory_symlink(".", root / "a" / "self");
    fs::create_directory_symlink("a/b", root / "link");
    fs::create_symlink("nowhere", root / "dangling");

    WalkOptions follow;
    follow.follow_links = true;
    WalkReport report;
    // link/ is entered once because a/b is not above it on its own path. Its link/up, like a/b/up
    // and a/self, leads to a folder above it and is reported as a loop. The dangling link is
    // visited as an entry without an error.
    EXPECT_EQ(walk(root, follow, {}, &report),
              (Paths{".", "a/", "a/b/", "a/b/f.txt", "link/", "link/f.txt", "dangling"}));
    Paths loops;
    for (const auto& error : report.errors) {
        // Every error must be a loop, one per link that leads back up.
        EXPECT_EQ(error.kind, WalkErrorKind::link_loop);
        loops.insert(error.path.lexically_relative(root).generic_string());
    }
    EXPECT_FALSE(report.failed);
    EXPECT_EQ(loops, (Paths{"a/b/up", "a/self", "link/up"}));

    // Not following: links are entries of their own; a root given as a link is still walked.
    fs::create_directory_symlink(root, m_tmp / "root-link");
    // report is overwritten by this second walk, so the empty check below concerns it alone.
    EXPECT_EQ(walk(m_tmp / "root-link", {}, {}, &report),
              (Paths{".", "a/", "a/b/", "a/b/f.txt", "a/b/up", "a/self", "link", "dangling"}));
    EXPECT_TRUE(report.errors.empty());
}

// The visitor runs between a folder's listing and the opening of the folders found in it: there
// it swaps them for links that lead out of the root. Each is passed over like any link, whether
// its parent is still open, was closed for the limit, or links are followed.
TEST_F(DirWalkerTest, NeverEntersAFolderSwappedForALink) {
    const fs::path outside = m_tmp / "outside";
    make(outside, {"secret.txt"});
    // On visiting a folder named swap, the hook renames the real folder to moved and puts a link
    // to outside under the old name.
    const WalkVisitor swap = [&](const WalkEntry& entry) {
        const fs::path path(entry.path);
        if (!entry.is_dir() || path.filename() != "swap") return;
        fs::rename(path, path.parent_path() / "moved");
        fs::create_directory_symlink(outside, path);
    };
    struct Case {
        std::string name;
        WalkOptions options;
    };
    WalkOptions closed;
    // With no folder kept open, each waiting folder is reached name by name from its root.
    closed.open_folders = 0;
    WalkOptions follow;
    follow.follow_links = true;
    const Case cases[] = {
        {"parent open", {}}, {"parent closed", closed}, {"links followed", follow}};
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a fresh tree in its own numbered folder, since the hook has rewritten the
        // previous one.
        const fs::path root = m_tmp / std::to_string(n++);
        make(root, {"swap/f.txt", "a/swap/f.txt", "a/b/swap/f.txt", "a/b/kept.txt"});
        WalkReport report;
        // In every case swap/ is visited but nothing below it is: neither secret.txt through the
        // link nor f.txt in moved. moved itself is not visited either, since it appears only after
        // its parent was listed.
        EXPECT_EQ(walk(root, c.options, {}, &report, swap),
                  (Paths{".", "swap/", "a/", "a/swap/", "a/b/", "a/b/swap/", "a/b/kept.txt"}))
            << c.name;
        EXPECT_TRUE(report.errors.empty()) << c.name;
    }
}

// One worker walks a chain of folders, each beside leaves that wait while the chain goes on
// below: the folders kept open for them stay within the limit, and the rest are still walked.
TEST_F(DirWalkerTest, KeepsAtMostItsLimitOfFoldersOpen) {
    const fs::path root = m_tmp / "root";
    Paths expected = {"."};
    std::string chain;
    // 40 nested folders named d, each one waiting to be listed while the chain goes on below it.
    for (int level = 0; level < 40; ++level) chain += "d/";
    fs::create_directories(root / chain);
    // Made after the chain, so that where a listing puts the newest first the leaves wait while
    // the chain is walked.
    for (std::string folder; folder.size() <= chain.size(); folder += "d/") {
        // Three leaf folders at the root and at each of the 40 chain levels: 41 times 3, or 123,
        // besides the 40 chain folders.
        for (const char* leaf : {"x", "y", "z"}) {
            fs::create_directory(root / folder / leaf);
            expected.insert(folder + leaf + "/");
        }
        if (!folder.empty()) expected.insert(folder);
    }
    const auto open_now = [] {
        // The directory iterator holds its own descriptor while counting; before is taken the same
        // way, so that one cancels out.
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto before = open_now();
    // With threads = 1 a single worker runs the hook, so most is updated without a race.
    std::ptrdiff_t most = 0;
    WalkOptions options;
    options.threads = 1;
    // With open_folders = 4 the leaves left waiting beyond that bound must be reopened from the
    // root instead of held open.
    options.open_folders = 4;
    WalkReport report;
    EXPECT_EQ(walk(root, options, {}, &report,
                   [&](const WalkEntry&) { most = std::max(most, open_now() - before); }),
              expected);
    EXPECT_TRUE(report.errors.empty());
    // The folders kept open (the root among them) and the one being listed.
    EXPECT_LE(most, 4 + 1);
}

TEST_F(DirWalkerTest, SkipsAFolderThatCannotBeListed) {
    // Running as root defeats permission bits, so the folder vanishes between its visit and its
    // listing instead.
    const fs::path root = m_tmp / "root";
    // The hook deletes gone at its visit, so its listing fails while kept goes on.
    make(root, {"gone/inner/f.txt", "kept/g.txt"});
    std::mutex mutex;
    Paths seen;
    const auto report = walk_dirs({root}, {}, {}, [&](const WalkEntry& entry) {
        const fs::path path(entry.path);
        if (path.filename() == "gone") fs::remove_all(path);
        std::lock_guard lock(mutex);
        seen.insert(path.lexically_relative(root).generic_string());
    });
    // gone is visited, being found in the root's listing, but nothing below it is; one error names
    // it, and the walk continues.
    EXPECT_EQ(seen, (Paths{".", "gone", "kept", "kept/g.txt"}));
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0].path, root / "gone");
}

// A program that asks its work to end (for the rest of its life, so in a child) while the root is
// listed: the folders found there are visited, but none of them is listed any more.
TEST_F(DirWalkerTest, StopsListingOnceTheProgramAsksItsWorkToEnd) {
    const fs::path root = m_tmp / "root";
    make(root, {"a/deep/f", "b/deep/g"});
    // request_interrupt lasts for the rest of the process, so the walk runs in a child and the
    // parent stays usable.
    const pid_t child = ::fork();
    if (child == 0) {
        WalkOptions options;
        options.threads = 1;
        WalkReport report;
        // The hook asks for the end already at the root's visit. The child succeeds only if the
        // report says interrupted and a/ and b/ are visited while nothing inside them is.
        const Paths seen =
            walk(root, options, {}, &report, [](const WalkEntry&) { request_interrupt(); });
        ::_exit(report.interrupted && seen == Paths{".", "a/", "b/"} ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Passes only when the child ended normally with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(DirWalkerTest, HandsOverEachListedFolderWithAllItsNames) {
    const fs::path root = m_tmp / "root";
    // ".hidden" is a file, "a/.y" a hidden folder, "skipped" a folder on the skip list and "gone"
    // a folder removed at its visit.
    make(root, {".hidden", "a/x", "a/.y/z", "skipped/s", "gone/inner/f"});
    WalkOptions options;
    options.skip_names = {"skipped"};
    std::mutex mutex;
    std::map<std::string, Paths> listings;  // folder -> names, "-1" for a folder not read
    const auto report = walk_dirs(
        {root}, options, {},
        [&](const WalkEntry& entry) {
            if (fs::path(entry.path).filename() == "gone") fs::remove_all(entry.path);
        },
        [&](std::string_view folder, int fd, std::span<const std::string_view> names) {
            // The names are valid for this call only, so they are copied into strings; a folder
            // whose read failed gets the marker "-1".
            Paths listed(names.begin(), names.end());
            if (fd < 0) listed.insert("-1");
            std::lock_guard lock(mutex);
            // A failed emplace means a folder was handed over twice.
            EXPECT_TRUE(
                listings.emplace(fs::path(folder).lexically_relative(root).generic_string(), listed)
                    .second)
                << folder;
        });
    // Hidden and skipped names are listed, though neither is walked into.
    EXPECT_EQ(listings, (std::map<std::string, Paths>{
                            {".", {".hidden", "a", "skipped", "gone"}},
                            {"a", {"x", ".y"}},
                            {"gone", {"-1"}},
                        }));
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0].path, root / "gone");
}

TEST_F(DirWalkerTest, VisitsConcurrentlyEachEntryOnceAndContainsCallbackFailures) {
    const fs::path root = m_tmp / "root";
    // The count covers the root, each i (counted once at j == 0), each j and each leaf: 1 + 10 ×
    // (3 + 9 × 2) = 211 visits.
    std::size_t folders = 1;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            fs::create_directories(root / std::to_string(i) / std::to_string(j) / "leaf");
            folders += j == 0 ? 3 : 2;
        }
    }
    WalkOptions options;
    options.threads = 8;
    // Eight workers increment it at once, hence the atomic.
    std::atomic<std::size_t> count{0};
    const auto report = walk_dirs({root}, options, {}, [&](const WalkEntry& entry) {
        // Counted before the throw, so the ten failing visits still add to count.
        ++count;
        const fs::path path(entry.path);
        // One leaf under each i/7 throws, ten in all; leaves have nothing below them, so every
        // other entry is still visited.
        if (path.filename() == "leaf" && path.parent_path().filename() == "7")
            throw std::runtime_error("visitor failed");
    });
    EXPECT_EQ(count.load(), folders);
    EXPECT_EQ(report.errors.size(), 10u);
    for (const auto& error : report.errors) {
        EXPECT_EQ(error.message, "visitor failed");
        EXPECT_EQ(error.kind, WalkErrorKind::failure);
    }
    // Each throw becomes one failure error with its message, and the report is marked failed.
    EXPECT_TRUE(report.failed);
}

// Ignore files: each case writes its files below the temporary folder and walks `root` in it.
TEST_F(DirWalkerTest, HonoursIgnoreFilesWhereTheyApply) {
    struct Case {
        std::string name;
        std::map<std::string, std::string> ignore_files;  // path -> content
        std::vector<std::string> paths;                   // plus these ("/" = folder)
        std::string root;
        bool git_ignore;
        Paths expected;
    };
    // Without a repository .gitignore is ignored; a .ignore pattern, "!keep.a" included, outranks
    // .gitignore beside it; a nested repository stops the outer git rules but not .ignore. From
    // w/sub, w/.gitignore matches sub/x.txt but its "/top.txt" is anchored at w, and ignore files
    // above the root count only with git_ignore.
    const Case cases[] = {
        {"no repository: .ignore only",
         {{"w/.gitignore", "*.a\n"}, {"w/.ignore", "*.b\n"}},
         {"w/x.a", "w/x.b"},
         "w",
         true,
         {".", ".gitignore", ".ignore", "x.a"}},
        {"git rules off: .ignore still honoured",
         {{"w/.gitignore", "*.a\n"}, {"w/.ignore", "*.b\n"}},
         {"w/.git/", "w/x.a", "w/x.b"},
         "w",
         false,
         {".", ".git/", ".gitignore", ".ignore", "x.a"}},
        {".ignore overrides .gitignore beside it",
         {{"w/.gitignore", "*.a\n"}, {"w/.ignore", "!keep.a\n"}},
         {"w/.git/", "w/x.a", "w/keep.a"},
         "w",
         true,
         {".", ".git/", ".gitignore", ".ignore", "keep.a"}},
        {"a nested repository drops the outer git rules, not .ignore",
         {{"w/.gitignore", "*.a\n"}, {"w/.ignore", "*.b\n"}},
         {"w/.git/", "w/x.a", "w/in/.git/", "w/in/y.a", "w/in/y.b"},
         "w",
         true,
         {".", ".git/", ".gitignore", ".ignore", "in/", "in/.git/", "in/y.a"}},
        {"ignore files above the root",
         {{"w/.gitignore", "sub/x.txt\n/top.txt\n"}, {"w/.ignore", "*.b\n"}, {".ignore", "*.c\n"}},
         {"w/.git/", "w/sub/x.txt", "w/sub/y.txt", "w/sub/z.b", "w/sub/q.c", "w/sub/top.txt"},
         "w/sub",
         true,
         {".", "y.txt", "top.txt"}},
        {"folders above the root only when asked",
         {{"w/.gitignore", "sub/x.txt\n"}, {"w/.ignore", "*.b\n"}},
         {"w/.git/", "w/sub/x.txt", "w/sub/z.b"},
         "w/sub",
         false,
         {".", "x.txt", "z.b"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own numbered base, so ignore files from earlier cases never sit above
        // it.
        const fs::path base = m_tmp / std::to_string(n++);
        for (const auto& [path, text] : c.ignore_files) write(base / path, text);
        make(base, c.paths);
        WalkOptions options;
        // Hidden names are walked so ignore files show; .git is skipped, and the global excludes
        // point at a file never made, so git is not asked.
        options.hidden = true;
        options.git_ignore = c.git_ignore;
        options.skip_names = {".git"};
        options.global_excludes_file = m_tmp / "no-global-ignore";
        Paths seen = walk(base / c.root, options);
        // .git folders are skipped; list them back for a readable expectation.
        for (const auto& path : c.paths) {
            // Only .git folders inside the root are added back, as relative paths; those above it
            // are not.
            if (path.ends_with(".git/") && path.starts_with(c.root + "/"))
                seen.insert(path.substr(c.root.size() + 1));
        }
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

// The walk leaves out exactly what git itself calls ignored, across nested .gitignore files,
// the repository's exclude file and the global excludes file.
TEST_F(DirWalkerTest, LeavesOutWhatGitIgnores) {
    // Compares the walk with git check-ignore over one repository whose rules come from nested
    // .gitignore files, .git/info/exclude and a global excludes file.
    const fs::path repo = m_tmp / "repo";
    const fs::path global = m_tmp / "global-ignore";
    write(global, "*.global\n!sub/saved.global\n");
    write(m_tmp / "gitconfig", "[core]\n\texcludesFile = " + global.string() + "\n");
    // Git runs isolated: its global config is the file just written, the system config is off,
    // HOME is the temporary folder, and no repository above it is looked for.
    const std::vector<EnvSetting> env = {{"GIT_CONFIG_GLOBAL", (m_tmp / "gitconfig").string()},
                                         {"GIT_CONFIG_NOSYSTEM", "1"},
                                         {"HOME", m_tmp.string()},
                                         {"GIT_CEILING_DIRECTORIES", m_tmp.string()}};
    fs::create_directories(repo);
    const auto init = run_process({"git", "-C", repo.string(), "init", "-q"}, env);
    ASSERT_TRUE(init && init->succeeded());

    // Several negations undo patterns above them: "!important.log", sub's "!keep.log", inner's
    // "!*.tmp" and "!override.global".
    write(repo / ".gitignore", "*.log\n/only-top\nsub/deep/\n!important.log\n!override.global\n");
    write(repo / "sub" / ".gitignore", "!keep.log\n*.tmp\n/anchored\n");
    write(repo / "sub" / "inner" / ".gitignore", "!*.tmp\n");
    write(repo / ".git" / "info" / "exclude", "excluded-by-info\n");
    const std::vector<std::string> paths = {"a.log",
                                            "important.log",
                                            "sub/a.log",
                                            "sub/keep.log",
                                            "only-top",
                                            "sub/only-top",
                                            "sub/deep/",
                                            "sub/deep/x",
                                            "sub/x.tmp",
                                            "sub/inner/y.tmp",
                                            "sub/anchored",
                                            "sub/inner/anchored",
                                            "excluded-by-info",
                                            "sub/excluded-by-info",
                                            "g.global",
                                            "sub/g.global",
                                            "sub/saved.global",
                                            "override.global",
                                            "plain.txt",
                                            "sub/plain.txt"};
    make(repo, paths);

    // check-ignore prints each given path that the ignore rules match, one per line; --no-index
    // judges by the rules alone, not by what git tracks.
    std::vector<std::string> argv = {"git",          "-C",         repo.string(),
                                     "check-ignore", "--no-index", "--"};
    // Everything the walk would visit with no ignore rules, the .gitignore files and their folders
    // included.
    Paths all = {".", ".gitignore", "sub/", "sub/.gitignore", "sub/inner/", "sub/inner/.gitignore"};
    for (const auto& path : paths) {
        // Folder paths are passed without their trailing "/", so both spellings are erased below.
        argv.push_back(path.ends_with('/') ? path.substr(0, path.size() - 1) : path);
        all.insert(path);
    }
    const auto checked = run_process(argv, env);
    // check-ignore exits 0 only when at least one path is ignored, so this also asserts that some
    // rule matched.
    ASSERT_TRUE(checked && checked->exit_code == 0) << (checked ? checked->err : "");
    Paths expected = all;
    for (std::size_t start = 0; start < checked->out.size();) {
        const std::size_t end = checked->out.find('\n', start);
        const std::string path = checked->out.substr(start, end - start);
        expected.erase(path);
        expected.erase(path + "/");
        start = end + 1;
    }
    // At least one path must be left out, or the comparison would prove nothing.
    ASSERT_LT(expected.size(), all.size());

    WalkOptions options;
    options.hidden = true;
    options.git_ignore = true;
    options.skip_names = {".git"};
    // The same global file the gitconfig names, so the walk and git apply the same rules.
    options.global_excludes_file = global;
    EXPECT_EQ(walk(repo, options), expected);
}

}  // namespace
}  // namespace zavlin
