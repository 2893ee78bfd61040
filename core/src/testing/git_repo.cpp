/*
 * Creates git repositories for tests, running git apart from user and system configuration with a
 * fixed author and committer, and optionally fixed commit dates and an origin remote.
 */
#include "testing/git_repo.hpp"

#include <gtest/gtest.h>

namespace zavlin::test_support {

std::vector<EnvSetting> private_git_env() {
    return {{"GIT_CONFIG_GLOBAL", "/dev/null"},     {"GIT_CONFIG_NOSYSTEM", "1"},
            {"GIT_AUTHOR_NAME", "Ada Lovelace"},    {"GIT_AUTHOR_EMAIL", "ada@example.com"},
            {"GIT_COMMITTER_NAME", "Ada Lovelace"}, {"GIT_COMMITTER_EMAIL", "ada@example.com"}};
}

void run_git_in(const std::filesystem::path& dir, std::vector<std::string> args,
                const std::string& date) {
    // After this insert args[3] is the git subcommand, which the failure message below names.
    args.insert(args.begin(), {"git", "-C", dir.string()});
    std::vector<EnvSetting> env = private_git_env();
    // An empty date leaves git to stamp the commit with the current time.
    if (!date.empty()) {
        env.push_back({"GIT_AUTHOR_DATE", date});
        env.push_back({"GIT_COMMITTER_DATE", date});
    }
    const auto ran = run_process(args, env);
    // A failed ASSERT here returns only from this helper; its caller goes on.
    ASSERT_TRUE(ran.has_value()) << ran.error().message();
    ASSERT_TRUE(ran->succeeded()) << args[3] << ": " << ran->err;
}

void make_git_repo(const std::filesystem::path& dir, const std::string& date,
                   const std::optional<std::string>& remote) {
    std::filesystem::create_directories(dir);
    run_git_in(dir, {"init", "-q", "-b", "main"});
    if (remote) run_git_in(dir, {"remote", "add", "origin", *remote});
    // --allow-empty lets the first commit exist without any files, so the repository has a dated
    // commit.
    run_git_in(dir, {"commit", "-q", "--allow-empty", "-m", "Initial commit"}, date);
}

}  // namespace zavlin::test_support
