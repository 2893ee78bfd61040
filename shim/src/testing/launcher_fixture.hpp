#pragma once
// A temporary zavlin home for running the built launcher as a real process: hard links under
// command names, runtimes and a command-line tool that are small shell scripts reporting what
// they received, and shim.db written with the core's encoder.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shimdb/encode.hpp"
#include "testing/file_stamp.hpp"

namespace zavlin::shim::fixture {

struct RunResult {
    int status = -1;  // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
    // Standard output split at NUL bytes: what the stand-in scripts print.
    std::vector<std::string> fields() const;
};

struct ProcessSpec {
    std::filesystem::path exe;         // the file to execute
    std::optional<std::string> argv0;  // defaults to exe
    std::vector<std::string> args;
    std::filesystem::path cwd;
    std::map<std::string, std::string> env;  // the whole environment
    bool remove_cwd = false;                 // delete cwd after entering it
    bool ignore_sigpipe = false;
};

RunResult run_process(const ProcessSpec& run);

// The whole file; empty when it cannot be read.
std::string slurp(const std::filesystem::path& path);

class LauncherHome : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // <home>/bin/<name>, a hard link to the built launcher (a copy across file systems).
    std::filesystem::path command(const std::string& name);
    // <home>/runtimes/<kind>/<version>/bin/<name>: prints "runtime", $0, its folder and its
    // arguments, NUL-separated.
    std::filesystem::path runtime(const std::string& kind, const std::string& version,
                                  const std::string& name);
    // An executable script at `path` printing "cli", $0 and its arguments, NUL-separated.
    static void write_recorder(const std::filesystem::path& path, const std::string& label);
    // <home>/libexec/zavlin as a recorder.
    std::filesystem::path install_cli();
    // The encoder's output for `entries` as <home>/shim.db, CLI path <home>/libexec/zavlin
    // unless given.
    void write_db(const ShimEntryMap& entries, std::optional<std::string> cli = std::nullopt);
    void write_raw_db(const std::string& bytes);
    static void write_file(const std::filesystem::path& path, const std::string& text);
    std::filesystem::path mkdirs(const std::filesystem::path& relative_to_user);

    // Runs <home>/bin/<name> with ZAVLIN_DEBUG=1, HOME=user folder, PATH=/usr/bin:/bin.
    RunResult run(const std::string& name, const std::vector<std::string>& args,
                  const std::filesystem::path& cwd, std::map<std::string, std::string> env = {});
    std::map<std::string, std::string> base_env() const;

    std::filesystem::path m_root;  // the test's temporary folder (real path)
    std::filesystem::path m_home;  // the zavlin home
    std::filesystem::path m_user;  // HOME
};

}  // namespace zavlin::shim::fixture
