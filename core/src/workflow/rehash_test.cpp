/*
 * Tests of rebuild_shim_db and mtime_nanos, each run against a fresh temporary folder that holds
 * both the zavlin home and the user's home. The fixture fills that folder with installed versions,
 * version files and a saved registry, calls rebuild_shim_db, and reads shim.db back through
 * read_shim_db to check what was written. The tests cover entry and tool counts, the real path
 * each entry is keyed by, which version files each entry stamps and in what order, the recorded
 * homes, and the shim.stale marker.
 */
#include "workflow/rehash.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <optional>

#include "model/home.hpp"
#include "shimdb/read.hpp"
#include "testing/temp_dir.hpp"
#include "util/path_compare.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::write_text;

class Rehash : public ::testing::Test {
protected:
    // Both homes sit side by side in the temporary folder, so config.json is
    // "../zhome/config.json" relative to the user's home. Only the user's home is created here;
    // the zavlin home comes into being as files are written into it.
    Rehash() {
        m_context.home = m_tmp / "zhome";
        m_context.user_home = m_tmp / "user";
        fs::create_directories(m_context.user_home);
    }

    // An installed version whose bin folder holds `commands`.
    void install(RuntimeKind kind, std::string_view version,
                 std::initializer_list<std::string_view> commands) {
        // Each command becomes a file in the version's bin folder, which is enough for it to count
        // as one of that version's executables.
        const fs::path bin = version_dir(m_context.home, kind, version) / "bin";
        for (auto command : commands) write_text(bin / command, "#!/bin/sh\n");
    }

    // Writes a registry with one record per path, named after the last path component. The records
    // carry no resolved runtimes.
    void register_projects(std::initializer_list<fs::path> paths) {
        ProjectRegistry registry;
        for (const auto& p : paths) {
            ProjectRecord record;
            record.path = p;
            record.name = p.filename().native();
            registry.projects.push_back(std::move(record));
        }
        ASSERT_TRUE(save_registry(m_context.home, registry));
    }

    // The entry's stamp paths relative to the user's home.
    std::vector<std::string> stamp_paths(const DecodedShimEntry& entry) const {
        std::vector<std::string> out;
        // Relative paths keep the expected lists short; a stamp outside the user's home, such as
        // config.json, comes out with a leading "..".
        for (const auto& s : entry.stamps)
            out.push_back(fs::path(s.path).lexically_relative(m_context.user_home).native());
        return out;
    }

    // A read failure is recorded without stopping the test, and an empty database is returned, so
    // the caller's size assertions then fail with a clear message.
    DecodedShimDb read_db() {
        auto db = read_shim_db(shim_db_path(m_context.home));
        EXPECT_TRUE(db) << db.error().message();
        return db ? std::move(*db) : DecodedShimDb{};
    }

    TempDir m_tmp{"zavlin-rehash"};
    CoreContext m_context;
};

// With no registry and no installed versions, only the global entry is written. It is keyed by the
// empty path and stamps config.json with size 0 because that file does not exist. No registry file
// is created, since there is nothing to drop.
TEST_F(Rehash, EmptyHomeHasOnlyTheGlobalEntryWatchingConfig) {
    write_text(shim_stale_path(m_context.home), "node");
    const auto summary = rebuild_shim_db(m_context);
    ASSERT_TRUE(summary) << summary.error().message();
    EXPECT_EQ(summary->entries, 1u);
    EXPECT_EQ(summary->tool_paths, 0u);
    EXPECT_EQ(summary->bytes, fs::file_size(shim_db_path(m_context.home)));
    EXPECT_FALSE(fs::exists(shim_stale_path(m_context.home)));
    EXPECT_FALSE(fs::exists(registry_path(m_context.home)));
    const DecodedShimDb db = read_db();
    ASSERT_EQ(db.entries.size(), 1u);
    EXPECT_EQ(db.entries[0].path, "");
    ASSERT_EQ(db.entries[0].stamps.size(), 1u);
    EXPECT_EQ(db.entries[0].stamps[0].path, config_path(m_context.home).native());
    EXPECT_EQ(db.entries[0].stamps[0].size, 0u);
    EXPECT_EQ(db.cli_path, (m_context.home / "libexec" / "zavlin").native());
}

// The registry holds the link, a missing folder and a plain file. The last two are dropped, which
// gives dropped 2 and one record left. That gives entries 2 (global plus the project) and
// tool_paths 3 (the project's node, npm and npx; the global tool does not count).
TEST_F(Rehash, ProjectsGetTheirToolsAndStamps) {
    install(RuntimeKind::node, "20.11.0", {"node", "npm", "npx"});  // no corepack: left out
    install(RuntimeKind::node, "18.20.0", {"node"});
    m_context.config.defaults[RuntimeKind::node] = "18";
    const fs::path app = m_context.user_home / "code" / "app";
    write_text(app.parent_path() / ".nvmrc", "20");  // declared in the parent folder
    write_text(app / ".tool-versions", "bun 1\n");   // not installed: no tools, stamps stay
    fs::create_directory_symlink(app, m_context.user_home / "link");
    const fs::path gone = m_context.user_home / "gone";
    const fs::path file = m_context.user_home / "notes.txt";  // a file is no project folder
    write_text(file, "notes");
    register_projects({m_context.user_home / "link", gone, file});

    const auto summary = rebuild_shim_db(m_context);
    ASSERT_TRUE(summary) << summary.error().message();
    EXPECT_EQ(summary->entries, 2u);
    EXPECT_EQ(summary->tool_paths, 3u);
    EXPECT_EQ(summary->dropped, 2u);
    EXPECT_EQ(load_registry(m_context.home)->projects.size(), 1u);

    const DecodedShimDb db = read_db();
    ASSERT_EQ(db.entries.size(), 2u);
    const auto& global = db.entries[0];
    // The default "18" resolves to 18.20.0, whose bin holds only node.
    ASSERT_EQ(global.tools.size(), 1u);  // the default 18 has only node
    EXPECT_EQ(
        global.tools[0].executable,
        (version_dir(m_context.home, RuntimeKind::node, "18.20.0") / "bin" / "node").native());

    const auto& project = db.entries[1];
    EXPECT_EQ(project.path, app.native());  // entered under its real path
    std::vector<std::string> commands;
    for (const auto& t : project.tools) commands.emplace_back(t.command);
    EXPECT_EQ(commands, (std::vector<std::string>{"node", "npm", "npx"}));
    // Node was declared one folder up: that folder's version files are watched too.
    EXPECT_EQ(stamp_paths(project),
              (std::vector<std::string>{
                  "code/.bun-version", "code/.node-version", "code/.nvmrc", "code/.tool-versions",
                  "code/.zavlinrc", "code/app/.bun-version", "code/app/.node-version",
                  "code/app/.nvmrc", "code/app/.tool-versions", "code/app/.zavlinrc",
                  "code/app/package.json", "code/package.json"}));
    // The stamps are sorted by path, so index 2 is code/.nvmrc holding "20" (2 bytes), and index 8
    // is code/app/.tool-versions holding "bun 1\n" (6 bytes).
    EXPECT_EQ(project.stamps[2].size, 2u);  // read one folder up
    EXPECT_EQ(project.stamps[8].size, 6u);  // read in the project's own folder, through the link
    EXPECT_NE(project.stamps[8].mtime_ns, 0u);
}

// The four registered paths reach folders a, b, c and d. The global entry's empty key sorts before
// them.
TEST_F(Rehash, EntriesGoUnderTheRealFolderWhereverALinkStands) {
    // A plain folder, one reached through a linked parent, a linked folder, and a path written
    // with a dot: each entry is keyed by the folder the system really reaches.
    const fs::path code = m_context.user_home / "code";
    for (const char* name : {"a", "b", "c", "d"}) fs::create_directories(code / name);
    fs::create_directory_symlink(code, m_context.user_home / "codelink");
    fs::create_directory_symlink(code / "c", m_context.user_home / "clink");
    register_projects({code / "a", m_context.user_home / "codelink" / "b",
                       m_context.user_home / "clink", code / "d" / "."});

    ASSERT_TRUE(rebuild_shim_db(m_context));
    std::vector<std::string> keys;
    for (const auto& entry : read_db().entries) keys.emplace_back(entry.path);
    EXPECT_EQ(keys, (std::vector<std::string>{"", (code / "a").native(), (code / "b").native(),
                                              (code / "c").native(), (code / "d").native()}));
}

// 300 projects spread over six group folders (i / 50 gives 0 to 5), named p1000 to p1299. Every
// third one declares node 18, the rest 20, and each declares it in its own folder, so each watches
// only its own six version files.
TEST_F(Rehash, ManyProjectsEachGetTheirOwnEntry) {
    // Enough projects to be built in several runs on several threads.
    install(RuntimeKind::node, "18.20.0", {"node"});
    install(RuntimeKind::node, "20.11.0", {"node"});
    ProjectRegistry registry;
    for (int i = 0; i < 300; ++i) {
        ProjectRecord record;
        record.path = m_context.user_home / ("group" + std::to_string(i / 50)) /
                      ("p" + std::to_string(1000 + i));
        record.name = record.path.filename().native();
        write_text(record.path / ".nvmrc", i % 3 == 0 ? "18" : "20");
        registry.projects.push_back(std::move(record));
    }
    ASSERT_TRUE(save_registry(m_context.home, registry));

    const auto summary = rebuild_shim_db(m_context);
    ASSERT_TRUE(summary) << summary.error().message();
    EXPECT_EQ(summary->entries, 301u);
    EXPECT_EQ(summary->tool_paths, 300u);
    const DecodedShimDb db = read_db();
    ASSERT_EQ(db.entries.size(), 301u);
    for (const auto& entry : db.entries) {
        if (entry.path.empty()) continue;
        // Drops the leading "p" and subtracts 1000 to get the index the project was made with.
        const int i = std::stoi(fs::path(entry.path).filename().native().substr(1)) - 1000;
        ASSERT_EQ(entry.tools.size(), 1u) << entry.path;
        const char* version = i % 3 == 0 ? "18.20.0" : "20.11.0";
        EXPECT_EQ(
            entry.tools[0].executable,
            (version_dir(m_context.home, RuntimeKind::node, version) / "bin" / "node").native())
            << entry.path;
        EXPECT_EQ(stamp_paths(entry).size(), 6u) << entry.path;
    }
}

// A table of cases run one after the other on the same project folder a/b/p. Each case checks the
// set of stamped paths against what resolution had to walk.
TEST_F(Rehash, EntriesWatchTheWayUpToWhatDecidedThem) {
    install(RuntimeKind::node, "20.11.0", {"node"});
    install(RuntimeKind::bun, "1.1.0", {"bun"});
    const fs::path home = m_context.user_home;
    const fs::path project = home / "a" / "b" / "p";
    fs::create_directories(project);
    register_projects({project});
    // The six version files of a folder relative to the user's home; an empty folder stands for
    // the user's home itself.
    const auto six = [](const std::string& folder) {
        std::vector<std::string> out;
        for (const char* name : {".bun-version", ".node-version", ".nvmrc", ".tool-versions",
                                 ".zavlinrc", "package.json"})
            out.push_back(folder.empty() ? name : folder + "/" + name);
        return out;
    };
    const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;  // below the user's home
        std::optional<std::string> node_default;
        std::vector<std::string> stamps;  // relative to the user's home, in any order
    };
    // config.json as seen from the user's home, because the zavlin home is its sibling.
    const std::string config = "../zhome/config.json";
    // In the last case, bun 9 is declared at the user's home but not installed. Only node,
    // declared in p, decides the watch.
    const Case cases[] = {
        {"declared in the folder itself", {{"a/b/p/.nvmrc", "20"}}, std::nullopt, six("a/b/p")},
        // A version file created in b, or a .zavlinrc created in a, would take node's place.
        {"declared two folders up",
         {{"a/.nvmrc", "20"}},
         std::nullopt,
         join({six("a"), six("a/b"), six("a/b/p")})},
        // A default holds until any folder up to the user's home declares the kind, or
        // config.json changes.
        {"a global default",
         {},
         "20",
         join({six(""), six("a"), six("a/b"), six("a/b/p"), {config}})},
        // Two kinds: the farther declaration sets the way watched.
        {"two kinds, two folders",
         {{"a/b/p/.bun-version", "1"}, {"a/b/.nvmrc", "20"}},
         std::nullopt,
         join({six("a/b"), six("a/b/p")})},
        // A kind that does not resolve runs nothing from the cache, so it sets no watch.
        {"unresolved kinds watch nothing more",
         {{".bun-version", "9"}, {"a/b/p/.nvmrc", "20"}},
         std::nullopt,
         six("a/b/p")},
    };
    // Each case starts by deleting every version file the earlier cases may have written, in all
    // four folders, and by clearing the defaults. Removing a file that does not exist is not an
    // error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* folder : {"", "a", "a/b", "a/b/p"})
            for (const auto& name : six(folder)) fs::remove(home / name);
        for (const auto& [relative, text] : c.files) write_text(home / relative, text);
        m_context.config.defaults.clear();
        if (c.node_default) m_context.config.defaults[RuntimeKind::node] = *c.node_default;
        ASSERT_TRUE(rebuild_shim_db(m_context));
        const DecodedShimDb db = read_db();
        ASSERT_EQ(db.entries.size(), 2u);
        // Sorted on both sides because these cases check which paths are watched, not their order.
        std::vector<std::string> got = stamp_paths(db.entries[1]), expected = c.stamps;
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
    }
}

// Six folders lie below the user's home. With the user's home itself, that makes seven folders
// whose version files are all watched because node comes from the global default, plus
// config.json.
TEST_F(Rehash, StampsComeInPathOrderWhateverTheFoldersAreNamed) {
    // Folder names that sort before the version files' names, among them, equal to one and after
    // them; a global default watches every folder up to the user's home.
    install(RuntimeKind::node, "20.11.0", {"node"});
    m_context.config.defaults[RuntimeKind::node] = "20";
    const fs::path project = m_context.user_home / "-x" / ".nvmrc" / ".a" / "m" / "zz" / "p";
    fs::create_directories(project);
    register_projects({project});
    ASSERT_TRUE(rebuild_shim_db(m_context));
    const DecodedShimDb db = read_db();
    ASSERT_EQ(db.entries.size(), 2u);
    const auto& stamps = db.entries[1].stamps;
    ASSERT_EQ(stamps.size(), 7u * std::size(k_version_file_names) + 1);  // and config.json
    // A strict less-than on every neighbouring pair shows the stamps are sorted and hold no path
    // twice.
    for (std::size_t i = 1; i < stamps.size(); ++i)
        EXPECT_TRUE(compare_path_texts(stamps[i - 1].path, stamps[i].path) < 0)
            << stamps[i - 1].path << " before " << stamps[i].path;
}

// m_tmp/linked points back at the temporary folder, so both homes are written through it. The
// .nvmrc placed directly in the temporary folder lies above the user's home and must not resolve
// node for the project, which is why its tools stay empty.
TEST_F(Rehash, RecordsItsHomesAndStopsAtTheUsersHomeReachedThroughALink) {
    // Both homes written through a link to the temporary folder; a version file above the real
    // user's home decides nothing inside it.
    const fs::path real_user = m_context.user_home, real_home = m_context.home;
    fs::create_directory_symlink(m_tmp.path(), m_tmp / "linked");
    m_context.user_home = m_tmp / "linked" / "user";
    m_context.home = m_tmp / "linked" / "zhome";
    install(RuntimeKind::node, "20.11.0", {"node"});
    write_text(m_tmp / ".nvmrc", "20");
    fs::create_directories(real_user / "app");
    register_projects({real_user / "app"});

    ASSERT_TRUE(rebuild_shim_db(m_context));
    const DecodedShimDb db = read_db();
    // Each home is recorded both as written and as its real path.
    EXPECT_EQ(db.homes.zavlin_home, m_context.home.native());
    EXPECT_EQ(db.homes.zavlin_home_real, real_home.native());
    EXPECT_EQ(db.homes.user_home, m_context.user_home.native());
    EXPECT_EQ(db.homes.user_home_real, real_user.native());
    ASSERT_EQ(db.entries.size(), 2u);
    EXPECT_EQ(db.entries[1].path, (real_user / "app").native());
    EXPECT_TRUE(db.entries[1].tools.empty());
}

// With its only project present, the rebuild drops nothing and leaves projects.json untouched, as
// its modification time shows.
TEST_F(Rehash, UnchangedRegistryIsNotRewrittenAndFailedWriteKeepsTheMarker) {
    const fs::path app = m_context.user_home / "app";
    fs::create_directories(app);
    register_projects({app});
    const auto before = fs::last_write_time(registry_path(m_context.home));
    ASSERT_TRUE(rebuild_shim_db(m_context));
    EXPECT_EQ(fs::last_write_time(registry_path(m_context.home)), before);

    write_text(shim_stale_path(m_context.home), "node");
    fs::remove(shim_db_path(m_context.home));
    // shim.db becomes a folder holding another folder, so the new file cannot be put in its place.
    // The failed rebuild must leave shim.stale in place.
    fs::create_directories(shim_db_path(m_context.home) / "blocker");  // rename over a folder fails
    EXPECT_FALSE(rebuild_shim_db(m_context));
    EXPECT_TRUE(fs::exists(shim_stale_path(m_context.home)));
}

// 1 s + 5 ns gives 1'000'000'005. A negative second count and a nanosecond field of a full second
// both count as invalid and give 0. INT64_MAX seconds overflows the nanosecond count and saturates
// at UINT64_MAX.
TEST(MtimeNanos, SaturatesAndRejectsInvalidTimes) {
    EXPECT_EQ(mtime_nanos(1, 5), 1'000'000'005u);
    EXPECT_EQ(mtime_nanos(-1, 0), 0u);
    EXPECT_EQ(mtime_nanos(0, 1'000'000'000), 0u);
    EXPECT_EQ(mtime_nanos(INT64_MAX, 0), UINT64_MAX);
}

}  // namespace
}  // namespace zavlin
