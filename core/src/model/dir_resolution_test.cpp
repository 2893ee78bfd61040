/*
 * Tests folder resolution against real temporary trees. Each case writes files under a TempDir,
 * builds a DirResolver from a stop folder, an installed index and defaults, and compares a
 * one-line description of each kind's outcome. The cases cover precedence between files in one
 * folder, falling through to outer folders and to the default, and a stop folder matched by its
 * text or its real path. They also cover files that must be skipped without blocking the walk,
 * warnings reported once per file, and a shared cache that answers like fresh ones over many
 * spellings of neighbouring folders.
 */
#include "model/dir_resolution.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>

#include "testing/temp_dir.hpp"
#include "util/ancestors.hpp"
#include "util/path_compare.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::write_text;

// Each version text must parse, since the parse result is dereferenced directly; no entry gets an
// LTS name.
InstalledIndex make_index(
    std::initializer_list<std::pair<RuntimeKind, std::vector<std::string>>> entries) {
    InstalledIndex index;
    for (const auto& [kind, versions] : entries)
        for (const auto& v : versions) index[kind].push_back({*parse_version(v), std::nullopt});
    return index;
}

// A compact description of one kind's outcome: "18.20.0 <- .zavlinrc@home/p", "unresolved: ...",
// "undeclared".
std::string describe(const KindResolution& r, const fs::path& root) {
    // The label of the declaration's source, followed by its file relative to the tree root when
    // it has one: a `.nvmrc` declaration in home/p/.nvmrc becomes `.nvmrc@home/p/.nvmrc`.
    const auto where = [&](const Declaration& d) {
        if (!d.source) return std::string(source_kind_label(d.source_kind));
        return std::string(source_kind_label(d.source_kind)) + "@" +
               fs::relative(*d.source, root).native();
    };
    if (const auto* ok = r.resolved())
        return version_to_string(ok->version) + " <- " + where(ok->declaration);
    // The problem is appended only when present, so a request that simply matches nothing ends
    // after its source.
    if (const auto* bad = r.unresolved())
        return "unresolved `" + bad->declaration.declared + "` <- " + where(bad->declaration) +
               (bad->problem ? ": " + *bad->problem : "");
    return "undeclared";
}

// One tree, one folder to resolve from, one kind to inspect and the description expected for it.
struct TreeCase {
    std::string name;
    std::map<std::string, std::string> files;  // relative to the root; the stop folder is "home"
    std::string dir;                           // relative to the root
    RuntimeKind kind;
    std::string expected;
};

TEST(DirResolution, ResolvesEachKindFromTheNearestDeclaration) {
    // With node installed at 20.11.0 and 18.20.0 and node's default of 20, a request of 18 picks
    // 18.20.0 and the default picks 20.11.0. In the stop-folder case the root's .nvmrc lies above
    // home and is never read, and home/.zavlinrc declares only deno, so node falls to the default.
    // The unsatisfiable case asks for 16, which nothing installed matches, and stays unresolved
    // instead of taking 20.
    const TreeCase cases[] = {
        {"zavlinrc beats nvmrc in one folder",
         {{"home/p/.zavlinrc", "node 18\n"}, {"home/p/.nvmrc", "20"}},
         "home/p",
         RuntimeKind::node,
         "18.20.0 <- .zavlinrc@home/p/.zavlinrc"},
        {"a kind missing from a near file continues outward",
         {{"home/p/.zavlinrc", "node 18\n"}, {"home/.bun-version", "1"}},
         "home/p/src",
         RuntimeKind::bun,
         "1.1.0 <- version file@home/.bun-version"},
        {"the stop folder is read, nothing above it",
         {{".nvmrc", "18"}, {"home/.zavlinrc", "deno 1"}},
         "home/p",
         RuntimeKind::node,
         "20.11.0 <- global default"},
        {"a malformed nearer request hides outer files",
         {{"home/p/.nvmrc", "not a version"}, {"home/.nvmrc", "18"}},
         "home/p",
         RuntimeKind::node,
         "unresolved `not a version` <- .nvmrc@home/p/.nvmrc: invalid runtime spec `not a "
         "version`: not a version, "
         "range or channel (`not` is not a version number in `not`)"},
        {"an unsatisfiable request does not fall back to the default",
         {{"home/p/.node-version", "16"}},
         "home/p",
         RuntimeKind::node,
         "unresolved `16` <- version file@home/p/.node-version"},
        {"an empty nvmrc is skipped for the next file",
         {{"home/p/.nvmrc", "# none\n"}, {"home/p/.node-version", "18"}},
         "home/p",
         RuntimeKind::node,
         "18.20.0 <- version file@home/p/.node-version"},
        {"package.json packageManager with a hash",
         {{"home/p/package.json", R"({"packageManager":"pnpm@9.1.0+sha512.abc"})"}},
         "home/p",
         RuntimeKind::pnpm,
         "9.1.0 <- package.json packageManager@home/p/package.json"},
        {"engines empty text means latest",
         {{"home/p/package.json", R"({"engines":{"node":""}})"}},
         "home/p",
         RuntimeKind::node,
         "20.11.0 <- package.json engines@home/p/package.json"},
        {"tool-versions takes the first word",
         {{"home/p/.tool-versions", "nodejs 18.20.0 20.11.0\n"}},
         "home/p",
         RuntimeKind::node,
         "18.20.0 <- .tool-versions@home/p/.tool-versions"},
        {"nothing declared and no default", {}, "home/p", RuntimeKind::yarn, "undeclared"},
        {"a folder named like a version file is absent",
         {{"home/p/.nvmrc/keep", ""}, {"home/.nvmrc", "18"}},
         "home/p",
         RuntimeKind::node,
         "18.20.0 <- .nvmrc@home/.nvmrc"},
        {"a file that is not UTF-8 is absent",
         {{"home/p/.nvmrc", "\xff\xfe"}, {"home/.nvmrc", "18"}},
         "home/p",
         RuntimeKind::node,
         "18.20.0 <- .nvmrc@home/.nvmrc"},
    };
    const InstalledIndex index = make_index({{RuntimeKind::node, {"20.11.0", "18.20.0"}},
                                             {RuntimeKind::bun, {"1.1.0"}},
                                             {RuntimeKind::pnpm, {"9.1.0"}}});
    for (const auto& c : cases) {
        TempDir tmp;
        for (const auto& [rel, text] : c.files) write_text(tmp / rel, text);
        fs::create_directories(tmp / c.dir);
        // The stop folder is home under the temporary root, and node is the only kind with a
        // global default, so the yarn case ends undeclared.
        const DirResolver resolver(tmp / "home", index, {{RuntimeKind::node, "20"}});
        // value() requires that the resolution succeeds in every case.
        const DirResolution got = resolve_dir_runtimes(resolver, tmp / c.dir).value();
        // The outcome is picked by the kind's numeric value, which relies on `runtimes` following
        // k_all_kinds order.
        EXPECT_EQ(describe(got.runtimes[static_cast<std::size_t>(c.kind)], tmp.path()), c.expected)
            << c.name;
    }
}

// With the stop folder outside the walk, resolution goes past the temporary folder up to the
// filesystem root. The one file must still warn only once although all five kinds read it.
TEST(DirResolution, WalksOutsideTheHomeUpToTheRootAndReportsWarningsOnce) {
    TempDir tmp;
    // The repeated node entry and the ruby entry each produce one warning; the first node entry,
    // 18, is the one that decides.
    write_text(tmp / ".zavlinrc", "node 18\nnode 20\nruby 3\n");
    fs::create_directories(tmp / "a" / "b");
    const InstalledIndex index = make_index({{RuntimeKind::node, {"18.20.0"}}});
    // The stop folder is elsewhere, so the walk passes the temporary folder on its way to "/".
    const DirResolver resolver(tmp / "elsewhere", index, {});
    const DirResolution got = resolve_dir_runtimes(resolver, tmp / "a" / "b").value();
    EXPECT_EQ(got.dir, tmp / "a" / "b");
    ASSERT_EQ(got.runtimes.size(), 5u);
    // Position 0 is node.
    EXPECT_EQ(describe(got.runtimes[0], tmp.path()), "18.20.0 <- .zavlinrc@.zavlinrc");
    // The folders above the temporary one are the machine's: only this test's files count.
    std::vector<FileWarning> warnings;
    // Files above the temporary folder may add their own warnings, so only those inside it are
    // compared.
    std::copy_if(got.warnings.begin(), got.warnings.end(), std::back_inserter(warnings),
                 [&](const FileWarning& w) { return path_is_within(w.file, tmp.path()); });
    ASSERT_EQ(warnings.size(), 2u);  // read by every kind, reported once
    EXPECT_EQ(warnings[0].file, tmp / ".zavlinrc");
    EXPECT_EQ(warnings[0].message, "line 2: `node` is declared more than once; the first one wins");
    EXPECT_EQ(warnings[1].message, "line 3: unknown runtime `ruby`");
}

// Each case puts one file that must not be read into home/p, over a home/.nvmrc of 18. The hostile
// file must be treated as absent, so node still resolves from the outer file, and it must carry at
// most one warning naming it.
TEST(DirResolution, HostileVersionFilesAreSkippedAndNamed) {
    struct Case {
        std::string name;
        std::string file;                            // placed in home/p
        std::function<void(const fs::path&)> place;  // puts the hostile file at the path
        std::string warning;                         // "" when the file is silently absent
    };
    // Returns a placer that makes the version file a symbolic link to `target`.
    const auto link_to = [](const char* target) {
        return [target](const fs::path& path) { fs::create_symlink(target, path); };
    };
    // A named pipe with owner-only read and write; opening it for reading would block if the code
    // tried to.
    const auto fifo = [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); };
    // Returns a placer that writes `size` copies of `c`.
    const auto filled = [](std::size_t size, char c) {
        return [size, c](const fs::path& path) { write_text(path, std::string(size, c)); };
    };
    const std::string pipe = "skipped: not a regular file (a named pipe)";
    const std::string device = "skipped: not a regular file (a character device)";
    // The size cases sit one byte past each limit: 64 * 1024 + 1 = 65537 bytes for a version file
    // and 8 * 1024 * 1024 + 1 = 8388609 bytes for package.json. A folder in place of a file is
    // silently absent, with no warning.
    const Case cases[] = {
        {"endless device", ".nvmrc", link_to("/dev/zero"), device},
        {"standard input", ".zavlinrc", link_to("/dev/stdin"), device},
        {"named pipe", ".node-version", fifo, pipe},
        {"named pipe as package.json", "package.json", fifo, pipe},
        {"folder", ".tool-versions", [](const fs::path& p) { fs::create_directory(p); }, ""},
        {"version file over 64 KiB", ".nvmrc", filled(64 * 1024 + 1, '2'),
         "skipped: larger than 64 KiB"},
        {"package.json over 8 MiB", "package.json", filled(8 * 1024 * 1024 + 1, ' '),
         "skipped: larger than 8 MiB"},
    };
    const InstalledIndex index = make_index({{RuntimeKind::node, {"18.20.0", "20.11.0"}}});
    for (const Case& c : cases) {
        TempDir tmp;
        // The outer declaration that must decide node in every case.
        write_text(tmp / "home" / ".nvmrc", "18");
        fs::create_directories(tmp / "home" / "p");
        const fs::path hostile = tmp / "home" / "p" / c.file;
        c.place(hostile);
        // No defaults, so only the files can decide node.
        const DirResolver resolver(tmp / "home", index, {});
        const DirResolution got = resolve_dir_runtimes(resolver, tmp / "home" / "p").value();
        // Absent like any unreadable file: the outer declaration decides.
        EXPECT_EQ(describe(got.runtimes[0], tmp.path()), "18.20.0 <- .nvmrc@home/.nvmrc") << c.name;
        // The folder case expects no warning at all.
        if (c.warning.empty()) {
            EXPECT_TRUE(got.warnings.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(got.warnings.size(), 1u) << c.name;  // read once for all kinds
        EXPECT_EQ(got.warnings[0].file, hostile) << c.name;
        EXPECT_EQ(got.warnings[0].message, c.warning) << c.name;
    }
}

// The stop folder must end the walk whether the folder is reached through the home's own text or
// through its real path, and a folder outside the home must still see data/.nvmrc.
TEST(DirResolution, StopsAtTheUserHomeByItsTextOrItsRealPath) {
    // The real home is data/u, also reached as home/u through a link; data/.nvmrc lies above it.
    TempDir tmp;
    write_text(tmp / "data" / ".nvmrc", "18");
    fs::create_directories(tmp / "data" / "u" / "p");
    fs::create_directories(tmp / "data" / "x");
    // home is a link to data, so home/u and data/u are one folder.
    fs::create_symlink(tmp / "data", tmp / "home");
    const InstalledIndex index = make_index({{RuntimeKind::node, {"18.20.0"}}});
    struct Case {
        fs::path user_home;
        fs::path dir;
        std::string node;
    };
    // The first home is spelled with a doubled slash, a dot segment and a trailing slash, yet it
    // still stops the walk at data/u. The last folder, data/x, is outside the home, so the walk
    // reaches data/.nvmrc.
    const Case cases[] = {
        {tmp.path().native() + "//data/u/./", tmp / "data/u/p", "undeclared"},
        {tmp / "home/u", tmp / "data/u/p", "undeclared"},  // a working folder is a real path
        {tmp / "home/u", tmp / "home/u/p", "undeclared"},
        {tmp / "home/u", tmp / "data/x", "18.20.0 <- .nvmrc@data/.nvmrc"},  // outside the home
    };
    for (const Case& c : cases) {
        // Without defaults, a walk that stops at the home leaves node undeclared.
        const DirResolver resolver(c.user_home, index, {});
        EXPECT_EQ(describe(resolve_dir_runtimes(resolver, c.dir)->runtimes[0], tmp.path()), c.node)
            << c.user_home << " " << c.dir;
    }
}

// One cache resolves folder after folder, and each answer and walk must equal what a cache of its
// own gives. The pipe in code/b must produce exactly one warning across every walk that passes it.
TEST(DirResolution, OneCacheOverNeighboursAnswersAsFreshOnes) {
    // One cache walks from folder to folder, as the rehash does with neighbouring projects; each
    // answer and each walk must be what a cache of its own gives, however the folder is written.
    TempDir tmp;
    write_text(tmp / "home" / "code" / ".nvmrc", "18");
    write_text(tmp / "home" / "code" / "a" / ".nvmrc", "20");
    write_text(tmp / "home" / "code" / "b" / ".bun-version", "1");
    write_text(tmp / "home" / "code" / "b" / "c" / ".nvmrc", "20");
    write_text(tmp / "home" / ".tool-versions", "bun 1\n");
    // The pipe is reached from b, b/c and every other spelling of those folders.
    const fs::path pipe = tmp / "home" / "code" / "b" / ".node-version";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const InstalledIndex index =
        make_index({{RuntimeKind::node, {"18.20.0", "20.11.0"}}, {RuntimeKind::bun, {"1.1.0"}}});
    const fs::path home = tmp / "home";
    const DirResolver resolver(home, index, {});
    const std::string root = tmp.path().native();
    // The list repeats folders and varies their spelling with a trailing slash, a doubled slash, a
    // dot segment and a parent segment. It also includes the home itself, a missing folder x and a
    // folder outside the home.
    const std::string dirs[] = {
        root + "/home/code/a",   root + "/home/code/b",    root + "/home/code/b/c",
        root + "/home/code/a",   root + "/home/code/b/",   root + "/home/code//a",
        root + "/home/code/./b", root + "/home/code/a/..", root + "/home/code",
        root + "/home",          root + "/home/x",         root + "/home/code/b/c",
        root + "/elsewhere",     root + "/home/code/a",
    };
    VersionFileCache shared;
    std::size_t pipe_warnings = 0;
    for (const std::string& dir : dirs) {
        // The shared cache reports only warnings no earlier resolution through it gave, so the
        // pipe's warning is counted once over the whole list.
        const DirResolution got = resolve_dir_runtimes(resolver, dir, shared).value();
        for (const FileWarning& warning : got.warnings)
            pipe_warnings += same_path(warning.file, pipe) ? 1 : 0;
        // A fresh cache gives the reference answer for the same spelling.
        const DirResolution fresh = resolve_dir_runtimes(resolver, dir).value();
        for (std::size_t k = 0; k < got.runtimes.size(); ++k)
            EXPECT_EQ(describe(got.runtimes[k], tmp.path()),
                      describe(fresh.runtimes[k], tmp.path()))
                << dir << " kind " << k;
        // The cache's walk must list the same folders as ancestors_up_to for this spelling and
        // stop folder.
        EXPECT_EQ(shared.walk(dir, resolver.stop), ancestors_up_to(dir, resolver.stop)) << dir;
    }
    EXPECT_EQ(pipe_warnings, 1u);  // each file is looked at once, however its folder was reached
}

}  // namespace
}  // namespace zavlin
