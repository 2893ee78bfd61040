#pragma once
// A temporary user and zavlin home for running the built programs as real processes: installed
// "runtimes" that are small shell scripts reporting what they received, and a runner that starts
// a program in a chosen folder with a chosen environment.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/temp_dir.hpp"

namespace zavlin::testing {

struct ChildRun {
    int status = -1;  // exit status, -1 when ended by a signal
    std::string out;
    std::string err;
    // Standard output split at NUL bytes: what the runtime scripts print.
    std::vector<std::string> fields() const;
};

struct ChildSpec {
    std::filesystem::path exe;
    std::optional<std::string> argv0;  // defaults to exe
    std::vector<std::string> args;
    std::filesystem::path cwd;
    std::map<std::string, std::string> env;  // the whole environment
    bool remove_cwd = false;                 // delete cwd once inside it
};

// Starts the program and waits for it; standard input is /dev/null.
ChildRun run_child(const ChildSpec& spec);

class ZavlinHome {
public:
    ZavlinHome();

    // <home>/runtimes/<kind>/<version> with its metadata and one script per command in bin/:
    // each prints "runtime", $0, its working folder (links resolved) and its arguments, each
    // followed by a NUL byte, then exits with $ZAVLIN_TEST_EXIT (0 when unset).
    std::filesystem::path install(std::string_view kind, std::string_view version,
                                  const std::vector<std::string>& commands);
    // <home>/runtimes/<kind>/<version>/bin/<command>.
    std::filesystem::path executable(std::string_view kind, std::string_view version,
                                     std::string_view command) const;
    // config.json with these global defaults (kind name -> request).
    void set_defaults(const std::map<std::string, std::string>& defaults) const;
    // A folder below the user's home, created.
    std::filesystem::path folder(const std::filesystem::path& relative) const;

    // HOME = the user's folder, PATH = /usr/bin:/bin; the home is found as $HOME/.zavlin.
    std::map<std::string, std::string> env() const;
    // The built zavlin with `args`, started in `cwd`, `extra` added to env().
    ChildRun zavlin(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                    const std::map<std::string, std::string>& extra = {}) const;

    const std::filesystem::path& root() const { return m_root.path(); }
    const std::filesystem::path& user() const { return m_user; }
    const std::filesystem::path& home() const { return m_home; }

private:
    TempDir m_root;
    std::filesystem::path m_user;  // HOME
    std::filesystem::path m_home;  // HOME/.zavlin
};

}  // namespace zavlin::testing
