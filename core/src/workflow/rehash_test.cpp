#include "workflow/rehash.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "model/home.hpp"
#include "shimdb/read.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_text;

class Rehash : public ::testing::Test {
protected:
    Rehash() {
        m_context.home = m_tmp / "zhome";
        m_context.user_home = m_tmp / "user";
        fs::create_directories(m_context.user_home);
    }

    // An installed version whose bin folder holds `commands`.
    void install(RuntimeKind kind, std::string_view version,
                 std::initializer_list<std::string_view> commands) {
        const fs::path bin = version_dir(m_context.home, kind, version) / "bin";
        for (auto command : commands) write_text(bin / command, "#!/bin/sh\n");
    }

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

    DecodedShimDb read_db() {
        auto db = read_shim_db(shim_db_path(m_context.home));
        EXPECT_TRUE(db) << db.error().message();
        return db ? std::move(*db) : DecodedShimDb{};
    }

    TempDir m_tmp{"zavlin-rehash"};
    CoreContext m_context;
};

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

TEST_F(Rehash, ProjectsGetTheirToolsAndStamps) {
    install(RuntimeKind::node, "20.11.0", {"node", "npm", "npx"});  // no corepack: left out
    install(RuntimeKind::node, "18.20.0", {"node"});
    m_context.config.defaults[RuntimeKind::node] = "18";
    const fs::path app = m_context.user_home / "code" / "app";
    write_text(app.parent_path() / ".nvmrc", "20");  // declared in the parent folder
    write_text(app / ".tool-versions", "bun 1\n");   // not installed: no tools, stamps stay
    fs::create_directory_symlink(app, m_context.user_home / "link");
    const fs::path gone = m_context.user_home / "gone";
    register_projects({m_context.user_home / "link", gone});

    const auto summary = rebuild_shim_db(m_context);
    ASSERT_TRUE(summary) << summary.error().message();
    EXPECT_EQ(summary->entries, 2u);
    EXPECT_EQ(summary->tool_paths, 3u);
    EXPECT_EQ(summary->dropped, 1u);
    EXPECT_EQ(load_registry(m_context.home)->projects.size(), 1u);

    const DecodedShimDb db = read_db();
    ASSERT_EQ(db.entries.size(), 2u);
    const auto& global = db.entries[0];
    ASSERT_EQ(global.tools.size(), 1u);  // the default 18 has only node
    EXPECT_EQ(
        global.tools[0].executable,
        (version_dir(m_context.home, RuntimeKind::node, "18.20.0") / "bin" / "node").native());

    const auto& project = db.entries[1];
    EXPECT_EQ(project.path, app.native());  // entered under its real path
    std::vector<std::string> commands;
    for (const auto& t : project.tools) commands.emplace_back(t.command);
    EXPECT_EQ(commands, (std::vector<std::string>{"node", "npm", "npx"}));
    std::vector<std::string> stamps;
    for (const auto& s : project.stamps)
        stamps.push_back(fs::path(s.path).lexically_relative(m_context.user_home).native());
    EXPECT_EQ(stamps, (std::vector<std::string>{"code/.nvmrc", "code/app/.bun-version",
                                                "code/app/.node-version", "code/app/.nvmrc",
                                                "code/app/.tool-versions", "code/app/.zavlinrc",
                                                "code/app/package.json"}));
    EXPECT_EQ(project.stamps[0].size, 2u);
}

TEST_F(Rehash, UnchangedRegistryIsNotRewrittenAndFailedWriteKeepsTheMarker) {
    const fs::path app = m_context.user_home / "app";
    fs::create_directories(app);
    register_projects({app});
    const auto before = fs::last_write_time(registry_path(m_context.home));
    ASSERT_TRUE(rebuild_shim_db(m_context));
    EXPECT_EQ(fs::last_write_time(registry_path(m_context.home)), before);

    write_text(shim_stale_path(m_context.home), "node");
    fs::remove(shim_db_path(m_context.home));
    fs::create_directories(shim_db_path(m_context.home) / "blocker");  // rename over a folder fails
    EXPECT_FALSE(rebuild_shim_db(m_context));
    EXPECT_TRUE(fs::exists(shim_stale_path(m_context.home)));
}

TEST(MtimeNanos, SaturatesAndRejectsInvalidTimes) {
    EXPECT_EQ(mtime_nanos(1, 5), 1'000'000'005u);
    EXPECT_EQ(mtime_nanos(-1, 0), 0u);
    EXPECT_EQ(mtime_nanos(0, 1'000'000'000), 0u);
    EXPECT_EQ(mtime_nanos(INT64_MAX, 0), UINT64_MAX);
}

}  // namespace
}  // namespace zavlin
