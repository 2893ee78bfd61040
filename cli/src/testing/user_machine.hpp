#pragma once
// Test helper: a user's machine in a temporary folder (a home folder, a shell, a PATH) on which
// the built `zavlin` runs as a child process, with nothing of the tester's environment.

#include <filesystem>
#include <string>
#include <vector>

#include "model/home.hpp"
#include "testing/child_run.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin::testing {

class UserMachine {
public:
    // `user_name` is the last component of the user's home folder.
    explicit UserMachine(const std::string& user_name = "user") : m_user(m_root / user_name) {
        std::filesystem::create_directories(m_user);
    }

    const std::filesystem::path& root() const { return m_root.path(); }
    const std::filesystem::path& user() const { return m_user; }
    // The zavlin home: $ZAVLIN_HOME when set, else ~/.zavlin.
    std::filesystem::path home() const {
        return m_zavlin_home.empty() ? m_user / ".zavlin" : m_zavlin_home;
    }
    std::filesystem::path bin() const { return shims_dir(home()); }

    std::string shell = "/bin/bash";
    std::string path = "/usr/bin:/bin";
    bool with_shim = true;  // ZAVLIN_SHIM names the built launcher

    void set_zavlin_home(const std::filesystem::path& home) { m_zavlin_home = home; }

    // The environment zavlin runs with.
    std::vector<std::string> env() const {
        std::vector<std::string> vars = {"HOME=" + m_user.native(), "SHELL=" + shell,
                                         "PATH=" + path};
        if (with_shim) vars.push_back(std::string("ZAVLIN_SHIM=") + ZAVLIN_SHIM_PATH);
        if (!m_zavlin_home.empty()) vars.push_back("ZAVLIN_HOME=" + m_zavlin_home.native());
        return vars;
    }

    ProcessOutput zavlin(const std::vector<std::string>& words) const {
        std::vector<std::string> argv = {ZAVLIN_CLI_PATH};
        argv.insert(argv.end(), words.begin(), words.end());
        return run_clean(env(), argv);
    }

private:
    TempDir m_root{"zavlin-machine"};
    std::filesystem::path m_user;
    std::filesystem::path m_zavlin_home;
};

}  // namespace zavlin::testing
