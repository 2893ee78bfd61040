// scan, the ignore list, project_git and rehash against a temporary home; and commands that
// change projects.json at the same time.

#include "commands/bodies/project_commands.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>

#include "commands/testing/command_fixture.hpp"
#include "model/home.hpp"
#include "model/registry.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/git_repo.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin::gui {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using zavlin::test_support::read_text;
using zavlin::test_support::write_text;

// The registry file's identity: a rewrite replaces it with a new file.
ino_t inode_of(const fs::path& path) {
    struct ::stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

class ProjectCommands : public test_support::CommandFixture {
protected:
    // A folder below the user's home holding a package.json.
    fs::path make_project(const std::string& relative) const {
        const fs::path folder = user() / relative;
        write_text(folder / "package.json", "{\"name\": \"" + folder.filename().string() + "\"}");
        return folder;
    }

    ProjectRegistry registry() const {
        auto loaded = load_registry(home());
        EXPECT_TRUE(loaded) << loaded.error().message();
        return loaded ? *loaded : ProjectRegistry{};
    }

    void save(const ProjectRegistry& registry) const {
        ASSERT_TRUE(save_registry(home(), registry));
    }
};

TEST_F(ProjectCommands, ScanFindsTheProjectsBelowTheRoot) {
    make_project("dev/web");
    make_project("dev/api");
    make_project("dev/caf\xE9");  // not UTF-8: named on standard error, not registered
    fs::create_directories(user() / "dev" / "empty" / "deeper");
    fs::create_directory_symlink(user() / "dev", user() / "code");

    ::testing::internal::CaptureStderr();
    const ordered_json summary = value_of("scan", {{"root", "~/code/../code"}, {"sizes", false}});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "zavlin-gui: warning: " + (user() / "dev/caf\\xe9").native() +
                  " was not registered: its path is not valid UTF-8\n");
    std::vector<std::string> keys;
    for (const auto& [key, value] : summary.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"projects", "visited", "seconds", "unread"}));
    EXPECT_EQ(summary["projects"], 2);
    EXPECT_EQ(summary["visited"], 6);  // dev, its four folders and empty/deeper
    EXPECT_TRUE(summary["seconds"].is_number_float());
    EXPECT_EQ(summary["unread"], ordered_json::array());

    const ProjectRegistry stored = registry();
    EXPECT_EQ(stored.scan_roots, std::vector<fs::path>{user() / "dev"});
    ASSERT_EQ(stored.projects.size(), 2u);
    EXPECT_EQ(stored.projects[0].path, user() / "dev" / "api");
    EXPECT_TRUE(fs::exists(shim_db_path(home())));
}

// A folder the scan cannot read is named in the answer and on standard error; the project
// registered below it stays.
TEST_F(ProjectCommands, ScanNamesTheFoldersItCouldNotRead) {
    make_project("dev/web");
    const fs::path unread =
        zavlin::test_support::write_too_deep_file(user() / "dev/deep", ".nvmrc", "20\n");
    ProjectRegistry start;
    start.projects = {new_project_record(unread / unread.filename())};
    save(start);

    ::testing::internal::CaptureStderr();
    const ordered_json summary = value_of("scan", {{"root", "~/dev"}, {"sizes", false}});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "zavlin-gui: warning: could not read " + unread.native() +
                  ": File name too long; the projects registered below it were kept\n");
    EXPECT_EQ(summary["projects"], 1);
    EXPECT_EQ(summary["unread"],
              ordered_json::array(
                  {ordered_json{{"path", unread.native()}, {"reason", "File name too long"}}}));
    EXPECT_EQ(registry().projects.size(), 2u);
}

TEST_F(ProjectCommands, ScanOfARootThatIsNoFolderWritesNothing) {
    write_text(user() / "notes.txt", "x");
    EXPECT_EQ(error_of("scan", {{"root", (user() / "missing").string()}, {"sizes", false}}),
              "No such file or directory (os error 2)");
    EXPECT_EQ(error_of("scan", {{"root", "~/notes.txt"}, {"sizes", true}}),
              (user() / "notes.txt").string() + " is not a directory");
    EXPECT_FALSE(fs::exists(registry_path(home())));
    EXPECT_FALSE(fs::exists(shim_db_path(home())));
}

TEST_F(ProjectCommands, IgnoringAFolderKeepsTheListNarrowAndDropsItsProjects) {
    for (const char* folder : {"u/dev/a/x", "u/dev/a/web", "u/dev/ab", "u/dev/b"})
        fs::create_directories(user() / folder);
    const fs::path dev = user() / "u" / "dev";
    ProjectRegistry start;
    start.ignored = {dev / "a" / "x", dev / "b"};
    for (const char* name : {"a", "a/web", "ab"}) {
        ProjectRecord record = new_project_record(dev / name);
        start.projects.push_back(record);
    }
    save(start);

    EXPECT_EQ(value_of("ignore_project", {{"path", (dev / "a").string()}}), 2);
    ProjectRegistry stored = registry();
    EXPECT_EQ(stored.ignored, (std::vector<fs::path>{dev / "a", dev / "b"}));
    ASSERT_EQ(stored.projects.size(), 1u);
    EXPECT_EQ(stored.projects[0].path, dev / "ab");

    // Covered already: nothing changes, but the file is written and the cache rebuilt.
    fs::remove(shim_db_path(home()));
    const ino_t before = inode_of(registry_path(home()));
    EXPECT_EQ(value_of("ignore_project", {{"path", (dev / "a" / "web").string()}}), 0);
    EXPECT_EQ(registry().ignored, stored.ignored);
    EXPECT_NE(inode_of(registry_path(home())), before);
    EXPECT_TRUE(fs::exists(shim_db_path(home())));

    // A link is stored as its target; a path that does not exist is refused.
    fs::create_directory_symlink(dev / "ab", user() / "link");
    EXPECT_EQ(value_of("ignore_project", {{"path", (user() / "link").string()}}), 1);
    EXPECT_EQ(registry().ignored, (std::vector<fs::path>{dev / "a", dev / "ab", dev / "b"}));
    const std::string text = read_text(registry_path(home()));
    EXPECT_EQ(error_of("ignore_project", {{"path", (user() / "gone").string()}}),
              "No such file or directory (os error 2)");
    EXPECT_EQ(read_text(registry_path(home())), text);
    EXPECT_EQ(
        value_of("ignored_projects").dump(),
        ordered_json({(dev / "a").string(), (dev / "ab").string(), (dev / "b").string()}).dump());
}

TEST_F(ProjectCommands, UnignoreFindsTheStoredText) {
    fs::create_directories(user() / "kept");
    ProjectRegistry start;
    start.ignored = {user() / "gone", user() / "kept"};
    save(start);

    EXPECT_EQ(value_of("unignore_project", {{"path", (user() / "gone").string()}}), true);
    EXPECT_EQ(value_of("unignore_project", {{"path", (user() / "kept").string() + "/"}}), true);
    const ino_t before = inode_of(registry_path(home()));
    EXPECT_EQ(value_of("unignore_project", {{"path", (user() / "kept" / "below").string()}}),
              false);
    EXPECT_NE(inode_of(registry_path(home())), before);
    EXPECT_EQ(value_of("ignored_projects"), ordered_json::array());
    EXPECT_FALSE(fs::exists(shim_db_path(home())));
}

class ProjectGit : public ProjectCommands {
protected:
    ProjectGit() {
        repo = user() / "dev" / "app";
        zavlin::test_support::make_git_repo(repo, "2026-12-10T09:00:00+00:00",
                                            "https://ada:s3cret-token@example.com/org/app.git");
        ProjectRegistry start;
        start.projects.push_back(new_project_record(repo));
        save(start);
    }

    fs::path repo;
};

TEST_F(ProjectGit, StoresFreshFactsWithoutCredentials) {
    EXPECT_EQ(value_of("project_git", {{"path", (user() / "dev" / "other").string()}}), nullptr);

    const std::string view = value_of("project_git", {{"path", repo.string() + "/"}}).dump();
    EXPECT_EQ(view.substr(0, view.find(",\"days_since_commit\"")),
              R"({"branch":"main","remote":"https://example.com/org/app.git",)"
              R"("last_commit":"2026-12-10","last_commit_subject":"Initial commit",)"
              R"("last_commit_author":"Ada Lovelace")");
    EXPECT_EQ(read_text(registry_path(home())).find("s3cret"), std::string::npos);
    ASSERT_TRUE(registry().projects[0].git);
    EXPECT_EQ(registry().projects[0].git->remote, "https://example.com/org/app.git");

    // Unchanged facts are not written again; a new commit is.
    const ino_t stored = inode_of(registry_path(home()));
    EXPECT_EQ(value_of("project_git", {{"path", repo.string()}}).dump(), view);
    EXPECT_EQ(inode_of(registry_path(home())), stored);
    zavlin::test_support::run_git_in(repo, {"commit", "-q", "--allow-empty", "-m", "Second"},
                                     "2026-12-12T09:00:00+00:00");
    EXPECT_EQ(value_of("project_git", {{"path", repo.string()}})["last_commit_subject"], "Second");
    EXPECT_EQ(registry().projects[0].git->last_commit_subject, "Second");
}

// When git cannot run (not on the PATH) or the repository is gone, the stored facts stay.
TEST_F(ProjectGit, KeepsStoredFactsWhenGitTellsNothing) {
    const ordered_json fresh = value_of("project_git", {{"path", repo.string()}});
    const std::string text = read_text(registry_path(home()));

    m_env.set("PATH", (user() / "no-git").string());
    EXPECT_EQ(value_of("project_git", {{"path", repo.string()}}), fresh);
    EXPECT_EQ(read_text(registry_path(home())), text);

    m_env.set("PATH", std::string("/usr/bin:/bin"));
    fs::remove_all(repo / ".git");
    EXPECT_EQ(value_of("project_git", {{"path", repo.string()}}), fresh);
    EXPECT_EQ(read_text(registry_path(home())), text);
}

// Commands that change projects.json at the same time each see the others' changes.
TEST_F(ProjectCommands, CommandsRacingOnTheRegistryLoseNothing) {
    zavlin::test_support::add_installed(home(), RuntimeKind::node, "22.11.0");
    std::vector<fs::path> pinned;
    std::vector<fs::path> ignored;
    for (int i = 0; i < 12; ++i) {
        pinned.push_back(make_project("pin/p" + std::to_string(i)));
        ignored.push_back(make_project("ignore/i" + std::to_string(i)));
    }
    std::vector<std::future<CommandAnswer>> answers;
    for (int i = 0; i < 12; ++i) {
        for (const auto& [name, args] :
             {std::pair{"pin",
                        nlohmann::json{{"project", pinned[i].string()}, {"specs", {"node@22"}}}},
              std::pair{"ignore_project", nlohmann::json{{"path", ignored[i].string()}}}}) {
            auto answered = std::make_shared<std::promise<CommandAnswer>>();
            answers.push_back(answered->get_future());
            ASSERT_TRUE(m_dispatcher.dispatch(name, args, [answered](CommandAnswer answer) {
                answered->set_value(std::move(answer));
            }));
        }
    }
    for (auto& answer : answers) {
        const CommandAnswer got = answer.get();
        EXPECT_TRUE(got.ok()) << got.text;
    }
    const ProjectRegistry stored = registry();
    EXPECT_EQ(stored.projects.size(), pinned.size());
    for (const ProjectRecord& record : stored.projects) EXPECT_TRUE(record.pinned);
    EXPECT_EQ(stored.ignored.size(), ignored.size());
}

}  // namespace
}  // namespace zavlin::gui
