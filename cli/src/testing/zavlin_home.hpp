#pragma once
// A user home and a zavlin home in a temporary folder, and the built `zavlin` run against them
// as a child process. Test code only: ZAVLIN_CLI_PATH names the built program.

#include <filesystem>
#include <string>
#include <vector>

#include "model/home.hpp"
#include "testing/git_repo.hpp"
#include "testing/temp_dir.hpp"
#include "util/process.hpp"

namespace zavlin::testing {

class ZavlinHome {
public:
    ZavlinHome() { std::filesystem::create_directories(user()); }

    std::filesystem::path user() const { return m_tmp / "user"; }
    std::filesystem::path home() const { return m_tmp / "zhome"; }

    // An installed version: its folder with an empty bin folder.
    void install(RuntimeKind kind, std::string_view version) const {
        std::filesystem::create_directories(version_dir(home(), kind, version) / "bin");
    }

    // `zavlin words...` with HOME and ZAVLIN_HOME set here, git kept to its private settings,
    // standard output and error captured (neither is a terminal, so nothing is coloured).
    ProcessOutput run(const std::vector<std::string>& words) const {
        std::vector<std::string> argv = {ZAVLIN_CLI_PATH};
        argv.insert(argv.end(), words.begin(), words.end());
        return run_argv(argv);
    }

    // Any program with the same environment, e.g. a shell that changes folder first.
    ProcessOutput run_argv(const std::vector<std::string>& argv) const {
        std::vector<EnvSetting> env = private_git_env();
        env.push_back({"HOME", user().string()});
        env.push_back({"ZAVLIN_HOME", home().string()});
        auto ran = run_process(argv, env);
        return ran ? std::move(*ran) : ProcessOutput{std::nullopt, 0, "", ran.error().message()};
    }

private:
    TempDir m_tmp{"zavlin-cli"};
};

}  // namespace zavlin::testing
