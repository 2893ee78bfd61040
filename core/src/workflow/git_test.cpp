#include "workflow/git.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"
#include "util/process.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and restores the old values afterwards.
class GitInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Neither the user's git configuration nor a repository around the temporary folder may
        // change what git answers; a zone far from UTC shows that dates are read in UTC.
        m_env.set("HOME", m_root.string());
        m_env.set("GIT_CONFIG_GLOBAL", "/dev/null");
        m_env.set("GIT_CONFIG_NOSYSTEM", "1");
        m_env.set("GIT_CEILING_DIRECTORIES", m_root.string());
        for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_COMMON_DIR"}) {
            m_env.set(name, std::nullopt);
        }
        m_env.set("TZ", "ZZZ-14");
    }

    fs::path folder(const std::string& name) {
        fs::create_directories(m_root / name);
        return m_root / name;
    }

    // Runs git in `dir`; commits get `date` as author and committer date.
    void git(const fs::path& dir, std::vector<std::string> args, const std::string& date = "") {
        args.insert(args.begin(), {"git", "-C", dir.string()});
        std::vector<EnvSetting> env;
        if (!date.empty()) env = {{"GIT_AUTHOR_DATE", date}, {"GIT_COMMITTER_DATE", date}};
        const auto ran = run_process(args, env);
        ASSERT_TRUE(ran.has_value()) << ran.error().message();
        ASSERT_TRUE(ran->succeeded()) << args[3] << ": " << ran->err;
    }

    fs::path new_repo(const std::string& name) {
        const fs::path dir = folder(name);
        git(dir, {"init", "-q", "-b", "main"});
        git(dir, {"config", "user.name", "Ada Lovelace"});
        git(dir, {"config", "user.email", "ada@example.com"});
        return dir;
    }

    void commit(const fs::path& dir, const std::string& message, const std::string& date) {
        git(dir, {"commit", "-q", "--allow-empty", "-m", message}, date);
    }

    static void write(const fs::path& file, const std::string& text) {
        std::ofstream(file) << text;
    }

    test_support::TempDir m_tmp{"zavlin-git"};
    fs::path m_root = m_tmp.path();
    ScopedEnvironment m_env;
};

const std::string k_remote = "https://example.com/ada/engine.git";

GitInfo info(std::optional<std::string> remote, std::optional<std::string> branch,
             std::optional<std::string> date, std::optional<std::string> subject,
             std::optional<std::string> author) {
    return GitInfo{std::move(remote), std::move(branch), std::move(date), std::move(subject),
                   std::move(author)};
}

TEST_F(GitInfoTest, ReadsRemoteBranchAndLastCommitInUtc) {
    const auto dir = new_repo("full");
    git(dir, {"remote", "add", "origin", k_remote});
    commit(dir, "Start", "2024-04-01T10:00:00+00:00");
    // 20:00 UTC is already the next day in the test's zone.
    commit(dir, "Add the parser", "2024-05-01T20:00:00+00:00");
    EXPECT_EQ(read_git_info(dir),
              info(k_remote, "main", "2024-05-01", "Add the parser", "Ada Lovelace"));

    // A commit made at 23:30 two hours west of UTC happened on the next UTC day.
    git(dir, {"checkout", "-q", "-b", "topic"});
    commit(dir, "Late", "2024-05-01T23:30:00-02:00");
    EXPECT_EQ(read_git_info(dir), info(k_remote, "topic", "2024-05-02", "Late", "Ada Lovelace"));
}

// A credential in the remote's address is never kept.
TEST_F(GitInfoTest, DropsCredentialsFromTheRemote) {
    const auto dir = new_repo("private");
    git(dir, {"remote", "add", "origin", "https://ada:ghp_token@example.com/ada/engine.git"});
    commit(dir, "Start", "2024-04-01T10:00:00+00:00");
    EXPECT_EQ(read_git_info(dir)->remote, k_remote);
}

TEST_F(GitInfoTest, EachReadFailsOnItsOwn) {
    const auto no_remote = new_repo("no-remote");
    commit(no_remote, "Only commit", "2024-01-02T03:04:05+00:00");
    EXPECT_EQ(read_git_info(no_remote),
              info(std::nullopt, "main", "2024-01-02", "Only commit", "Ada Lovelace"));

    const auto no_commits = new_repo("no-commits");
    git(no_commits, {"remote", "add", "origin", k_remote});
    const auto empty = read_git_info(no_commits);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->remote, k_remote);
    EXPECT_EQ(empty->last_commit_date, std::nullopt);
    EXPECT_EQ(empty->last_commit_subject, std::nullopt);
    EXPECT_EQ(empty->last_commit_author, std::nullopt);
}

TEST_F(GitInfoTest, FollowsAGitFileToItsRepository) {
    const auto main_repo = new_repo("main-repo");
    git(main_repo, {"remote", "add", "origin", k_remote});
    commit(main_repo, "Shared history", "2024-03-03T12:00:00+00:00");

    // A linked worktree, and a repository whose git folder lives elsewhere: both have a `.git`
    // file.
    const auto worktree = m_root / "worktree";
    git(main_repo, {"worktree", "add", "-q", "-b", "feature", worktree.string()});
    ASSERT_TRUE(fs::is_regular_file(worktree / ".git"));
    EXPECT_EQ(read_git_info(worktree),
              info(k_remote, "feature", "2024-03-03", "Shared history", "Ada Lovelace"));

    const auto separate = folder("separate");
    git(separate, {"init", "-q", "-b", "trunk", "--separate-git-dir", (m_root / "store").string()});
    git(separate, {"config", "user.name", "Grace Hopper"});
    git(separate, {"config", "user.email", "grace@example.com"});
    commit(separate, "Elsewhere", "2024-03-04T12:00:00+00:00");
    ASSERT_TRUE(fs::is_regular_file(separate / ".git"));
    EXPECT_EQ(read_git_info(separate),
              info(std::nullopt, "trunk", "2024-03-04", "Elsewhere", "Grace Hopper"));
}

TEST_F(GitInfoTest, BrokenOrMissingGitGivesAbsentFieldsNotErrors) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& dir);
        std::optional<GitInfo> expected;
    };
    const Case cases[] = {
        {"no .git", [](const fs::path&) {}, std::nullopt},
        {"dangling .git link",
         [](const fs::path& dir) { fs::create_symlink(dir / "nowhere", dir / ".git"); },
         std::nullopt},
        {"empty .git folder", [](const fs::path& dir) { fs::create_directory(dir / ".git"); },
         GitInfo{}},
        {"garbage .git file", [](const fs::path& dir) { write(dir / ".git", "not a link\n"); },
         GitInfo{}},
        {"gitdir link to nothing",
         [](const fs::path& dir) {
             write(dir / ".git", "gitdir: " + (dir / "gone").string() + "\n");
         },
         GitInfo{}},
    };
    for (const auto& c : cases) {
        const auto dir = folder(c.name);
        c.make(dir);
        EXPECT_EQ(read_git_info(dir), c.expected) << c.name;
    }
}

TEST_F(GitInfoTest, DecodesOutputLossily) {
    const auto dir = new_repo("bytes");
    git(dir, {"config", "i18n.commitEncoding", "ISO-8859-1"});
    git(dir, {"config", "i18n.logOutputEncoding", "ISO-8859-1"});
    commit(dir, "Caf\xE9 fix", "2024-02-02T00:00:00+00:00");
    const auto read = read_git_info(dir);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->last_commit_subject, "Caf\xEF\xBF\xBD fix");
}

TEST_F(GitInfoTest, RunGitTrimsOutputAndGivesNoneOnFailure) {
    const auto dir = new_repo("plain");
    git(dir, {"config", "zavlin.padded", "  spaced value \t"});
    git(dir, {"config", "zavlin.blank", "   "});
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {{"config", "zavlin.padded"}, "spaced value"},
        {{"config", "zavlin.blank"}, std::nullopt},
        {{"config", "zavlin.unset"}, std::nullopt},  // exits with 1
        {{"no-such-subcommand"}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(run_git(dir, c.args), c.expected) << c.args[0];

    EXPECT_EQ(run_git(m_root / "missing", {"status"}), std::nullopt);

    // Without git on PATH every read is absent.
    m_env.set("PATH", folder("empty-bin").string());
    EXPECT_EQ(run_git(dir, {"config", "zavlin.padded"}), std::nullopt);
    EXPECT_EQ(read_git_info(dir), GitInfo{});
}

}  // namespace
}  // namespace zavlin
