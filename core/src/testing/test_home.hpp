#pragma once
// The tests' one home fixture: a user's machine in a temporary folder (the user's home folder,
// zavlin's home, a shell and a PATH), installed "runtimes" that are small shell scripts reporting
// what they received, and runs of the built programs, or of the user's shells, as child
// processes with nothing of the tester's environment.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "testing/child_process.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin::test_support {

class TestHome {
public:
    // `user_name` is the last component of the user's home folder, which is created. zavlin's
    // home is not.
    explicit TestHome(const std::string& user_name = "user");

    const std::filesystem::path& root() const { return m_root.path(); }
    const std::filesystem::path& user() const { return m_user; }
    // zavlin's home: the one set_zavlin_home chose, else ~/.zavlin.
    std::filesystem::path home() const;
    std::filesystem::path bin() const;
    // Moves zavlin's home; programs are then told it through $ZAVLIN_HOME.
    void set_zavlin_home(const std::filesystem::path& home) { m_zavlin_home = home; }

    // What zavlin's environment holds besides HOME.
    std::string shell = "/bin/bash";  // SHELL, left out when empty
    std::string path = "/usr/bin:/bin";
    bool with_shim = true;  // ZAVLIN_SHIM names the built launcher
    // ZAVLIN_SERVICE_BASE: where release feeds are fetched from (a local fixture server).
    std::string service_base;

    // The whole environment zavlin runs with.
    std::map<std::string, std::string> env() const;

    // <home>/runtimes/<kind>/<version> with its metadata and one script per command in bin/:
    // each prints "runtime", $0, its working folder (links resolved) and its arguments, each
    // followed by a NUL byte, then exits with $ZAVLIN_TEST_EXIT (0 when unset).
    std::filesystem::path install(std::string_view kind, std::string_view version,
                                  const std::vector<std::string>& commands) const;
    // <home>/runtimes/<kind>/<version>/bin/<command>.
    std::filesystem::path executable(std::string_view kind, std::string_view version,
                                     std::string_view command) const;
    // config.json with these global defaults (kind name -> request).
    void set_defaults(const std::map<std::string, std::string>& defaults) const;
    // A folder below the user's home, created.
    std::filesystem::path folder(const std::filesystem::path& relative) const;
    // An executable shell script at `path` ("#!/bin/sh" and `body`), its folders created.
    static void write_script(const std::filesystem::path& path, std::string_view body);

    // The built zavlin with `args`, started in `cwd` with env(); ready to adjust and run.
    ChildSpec zavlin_spec(const std::vector<std::string>& args,
                          const std::filesystem::path& cwd) const;
    // The built zavlin with `args`, started in the user's home folder.
    ChildRun zavlin(const std::vector<std::string>& args) const;
    // The built zavlin with `args`, started in `cwd`, `extra` added to env().
    ChildRun zavlin(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                    const std::map<std::string, std::string>& extra = {}) const;
    // What setup puts in place for the launcher: the built launcher as <home>/bin/<command> for
    // each command, and the built zavlin as <home>/libexec/zavlin.
    void install_launcher(const std::vector<std::string>& commands) const;
    // <home>/bin/<command> with `args`, started in `cwd` with env() and ZAVLIN_DEBUG=1, `extra`
    // added.
    ChildRun launch(const std::string& command, const std::vector<std::string>& args,
                    const std::filesystem::path& cwd,
                    const std::map<std::string, std::string>& extra = {}) const;

    // `program` with `args` in the user's home folder, with HOME, PATH=/usr/bin:/bin and
    // TERM=dumb only: a new session of the user's shell.
    ChildRun session(const std::string& program, const std::vector<std::string>& args) const;

private:
    TempDir m_root{"zavlin-machine"};
    std::filesystem::path m_user;
    std::filesystem::path m_zavlin_home;
};

}  // namespace zavlin::test_support
