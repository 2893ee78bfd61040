/*
 * Tests the inspection steps one by one: the name fallback, the modification date, and full
 * records built against a temporary home with two installed versions and a global node default of
 * 20. They also check that parallel inspection keeps input order and fails as a whole. The fixture
 * keeps git away from user and system configuration and from any repository above the temporary
 * folder.
 */
#include "workflow/project_inspect.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdexcept>

#include "model/home.hpp"
#include "model/installed.hpp"
#include "testing/git_repo.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"
#include "util/time.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::write_text;

// Sets the modification time of `path` itself (not of a link's target) to noon UTC of `date`.
void touch(const fs::path& path, std::string_view date) {
    const auto day = parse_iso_date(date);
    ASSERT_TRUE(day) << date;
    // Days since the epoch times 86400, plus noon. For 2024-03-01 that is 19783 days, giving
    // 1709337600 + 43200 = 1709380800 seconds. Noon keeps the day unchanged when the code floors
    // the time back to a date.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(day->time_since_epoch()).count() +
        12 * 3600;
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // Both the access and the modification times are set. AT_SYMLINK_NOFOLLOW changes a link's own
    // time, which is what last_modified_date reads.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A number or broken JSON falls back to the folder name, while an empty name string is kept. A
// trailing slash still gives "app", the root gives itself, and a byte that is not UTF-8 comes back
// as replacement text.
TEST(ProjectName, PackageNameElseFolderName) {
    const struct {
        fs::path folder;
        std::optional<std::string> package_json;
        std::string name;
    } cases[] = {
        {"/dev/app", R"({"name": "@acme/app"})", "@acme/app"},
        {"/dev/app", R"({"name": ""})", ""},
        {"/dev/app", R"({"name": 3})", "app"},
        {"/dev/app", R"({"name": "x")", "app"},
        {"/dev/app", std::nullopt, "app"},
        {"/dev/app/", std::nullopt, "app"},
        {"/", std::nullopt, "/"},
        {"/dev/\xff", std::nullopt, "\xef\xbf\xbd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(project_name(c.folder, c.package_json), c.name) << c.folder;
}

TEST(LastModified, LatestEntryOutsideTheSkipList) {
    TempDir dir;
    const fs::path p = dir / "p";
    write_text(p / "package.json", "{}");
    write_text(p / "src/index.js", "");
    write_text(p / "node_modules/x/index.js", "");
    fs::create_directories(p / ".git");
    fs::create_symlink("/nowhere", p / "link");
    // The touches come after every write, because adding an entry to a folder changes that
    // folder's own time.
    touch(p / "package.json", "2024-01-10");
    touch(p / "src", "2024-02-20");   // a folder counts by its own time
    touch(p / "link", "2024-03-01");  // a link counts by its own time, not its target's
    touch(p / "node_modules", "2025-01-01");
    touch(p / ".git", "2025-01-01");
    // The answer is 2024-03-01 because node_modules and .git, dated 2025, are on the skip list,
    // and src/index.js sits one level down and does not count.
    EXPECT_EQ(last_modified_date(p), "2024-03-01");

    fs::create_directories(dir / "empty");
    // An empty folder has no entry with a time, and a missing folder cannot be listed; both give
    // none.
    EXPECT_EQ(last_modified_date(dir / "empty"), std::nullopt);
    EXPECT_EQ(last_modified_date(dir / "missing"), std::nullopt);
}

class InspectTest : public ::testing::Test {
protected:
    InspectTest() {
        fs::create_directories(m_user);
        // Installed: node 20.18.0 and pnpm 9.12.0; the global default for node is 20.
        for (const auto& [kind, version] :
             {std::pair{RuntimeKind::node, "20.18.0"}, std::pair{RuntimeKind::pnpm, "9.12.0"}})
            fs::create_directories(version_dir(m_home, kind, version) / "bin");
    }

    // An empty read of package.json, whether the file is missing or empty, is passed on as no
    // package.json. value() makes a project left unread fail the test.
    ProjectRecord inspect(const fs::path& folder, bool sizes = false) {
        auto index = build_installed_index(m_home);
        EXPECT_TRUE(index);
        const DirResolver resolver(m_user, *index, {{RuntimeKind::node, "20"}});
        const auto text = test_support::read_text(folder / "package.json");
        FoundProject found{folder, {}, text.empty() ? std::nullopt : std::optional(text)};
        VersionFileCache version_files;
        return inspect_project(found, resolver, version_files, sizes).value();
    }

    TempDir m_tmp{"zavlin-inspect"};
    fs::path m_home = m_tmp / "zhome";
    fs::path m_user = m_tmp / "user";
    ScopedEnv m_git_global{"GIT_CONFIG_GLOBAL", "/dev/null"};
    ScopedEnv m_git_system{"GIT_CONFIG_NOSYSTEM", "1"};
    // The ceiling stops git at the temporary folder, so a project without its own .git is not
    // taken as part of an enclosing repository.
    ScopedEnv m_git_ceiling{"GIT_CEILING_DIRECTORIES", m_tmp.path().c_str()};
};

TEST_F(InspectTest, DeclaredRuntimesOnlyWithTheGlobalDefault) {
    const fs::path p = m_user / "app";
    write_text(p / "package.json", R"({"name": "app", "packageManager": "pnpm@9.12.0"})");
    const ProjectRecord record = inspect(p);
    EXPECT_EQ(record.name, "app");
    ASSERT_EQ(record.runtimes.size(), 2u);
    EXPECT_EQ(record.runtimes[0].kind, RuntimeKind::node);
    // No file declares node: it comes from the global default "20", so it has no source and
    // resolves to the installed 20.18.0.
    EXPECT_EQ(record.runtimes[0].source_kind, SourceKind::global_default);
    EXPECT_EQ(record.runtimes[0].source, std::nullopt);
    EXPECT_EQ(record.runtimes[0].resolved, parse_version("20.18.0").value());
    EXPECT_EQ(record.runtimes[1].kind, RuntimeKind::pnpm);
    EXPECT_EQ(record.runtimes[1].source, p / "package.json");
    EXPECT_EQ(record.runtimes[1].source_kind, SourceKind::package_manager_field);
    EXPECT_EQ(record.git, std::nullopt);
    EXPECT_FALSE(record.pinned);
}

TEST_F(InspectTest, GitDetailsAndABrokenRepository) {
    const fs::path repo = m_user / "repo";
    test_support::make_git_repo(repo, "2024-05-01T20:00:00+00:00",
                                "https://example.com/ada/repo.git");
    const ProjectRecord good = inspect(repo);
    EXPECT_EQ(good.git, (GitInfo{"https://example.com/ada/repo.git", "main", "2024-05-01",
                                 "Initial commit", "Ada Lovelace"}));

    const fs::path broken = m_user / "broken";
    // A .git file without a gitdir line still marks a repository, so git is asked and every detail
    // comes back empty rather than absent.
    write_text(broken / ".git", "this is no gitdir line\n");
    write_text(broken / ".nvmrc", "20\n");
    const ProjectRecord record = inspect(broken);
    EXPECT_EQ(record.git, GitInfo{});  // a repository by its .git, but git can tell nothing
    EXPECT_EQ(record.name, "broken");
}

TEST_F(InspectTest, SizesOnlyOnRequest) {
    const fs::path p = m_user / "sized";
    write_text(p / "node_modules/a/index.js", std::string(1000, 'x'));
    write_text(p / "node_modules/b.js", std::string(24, 'y'));
    EXPECT_EQ(inspect(p, false).node_modules_bytes, 0u);
    // The two files hold 1024 bytes of content, so the size is at least that. Without the request,
    // the size stays 0.
    EXPECT_GE(inspect(p, true).node_modules_bytes, 1024u);
    EXPECT_EQ(inspect(m_user / "sized/node_modules/a", true).node_modules_bytes, 0u);  // none there
}

ProjectRecord record_named(const fs::path& path, std::string name) {
    ProjectRecord record;
    record.path = path;
    record.name = std::move(name);
    return record;
}

TEST(InspectInParallel, KeepsInputOrderOrFailsWhole) {
    std::vector<FoundProject> found;
    // Two hundred projects give the pool enough tasks to finish out of order, while the records
    // must still come back in input order.
    for (int i = 0; i < 200; ++i) found.push_back({"/p/" + std::to_string(i), {}, {}});
    auto names = inspect_in_parallel(found, [](const FoundProject& project) {
        return record_named(project.path, project.path.filename().string());
    });
    ASSERT_TRUE(names);
    ASSERT_EQ(names->records.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(names->records[i].name, std::to_string(i));

    const auto failed = inspect_in_parallel(found, [](const FoundProject& project) {
        if (project.path == "/p/150") throw std::runtime_error("cannot start git");
        return record_named(project.path, "x");
    });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "the project scan failed at /p/150: cannot start git");
}

}  // namespace
}  // namespace zavlin
