#pragma once
// Test helper: a user's machine in a temporary folder (a home folder, a shell, a PATH) on which
// the built `zavlin`, and the user's shells, run as child processes with nothing of the tester's
// environment.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/home.hpp"
#include "testing/temp_dir.hpp"
#include "testing/zavlin_home.hpp"

namespace zavlin::testing {

class UserMachine {
public:
    // `user_name` is the last component of the user's home folder, which is created.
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

    // The whole environment zavlin runs with.
    std::map<std::string, std::string> env() const {
        std::map<std::string, std::string> vars = {
            {"HOME", m_user.native()}, {"SHELL", shell}, {"PATH", path}};
        if (with_shim) vars["ZAVLIN_SHIM"] = ZAVLIN_SHIM_PATH;
        if (!m_zavlin_home.empty()) vars["ZAVLIN_HOME"] = m_zavlin_home.native();
        return vars;
    }

    // The built zavlin with `words`, started in the user's home folder.
    ChildRun zavlin(const std::vector<std::string>& words) const {
        return run_child({.exe = ZAVLIN_CLI_PATH,
                          .argv0 = std::nullopt,
                          .args = words,
                          .cwd = m_user,
                          .env = env(),
                          .remove_cwd = false});
    }

    // `program` with `args` in the user's home folder, with HOME, PATH=/usr/bin:/bin and
    // TERM=dumb only: a new session of the user's shell.
    ChildRun session(const std::string& program, const std::vector<std::string>& args) const {
        return run_child(
            {.exe = program,
             .argv0 = std::nullopt,
             .args = args,
             .cwd = m_user,
             .env = {{"HOME", m_user.native()}, {"PATH", "/usr/bin:/bin"}, {"TERM", "dumb"}},
             .remove_cwd = false});
    }

private:
    TempDir m_root{"zavlin-machine"};
    std::filesystem::path m_user;
    std::filesystem::path m_zavlin_home;
};

}  // namespace zavlin::testing
