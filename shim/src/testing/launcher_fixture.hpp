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
#include "testing/child_process.hpp"
#include "testing/temp_dir.hpp"
#include "testing/file_stamp.hpp"

namespace zavlin::shim::fixture {


class LauncherHome : public ::testing::Test {
protected:
    void SetUp() override;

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
    testing::ChildRun run(const std::string& name, const std::vector<std::string>& args,
                  const std::filesystem::path& cwd, std::map<std::string, std::string> env = {});
    std::map<std::string, std::string> base_env() const;

    testing::TempDir m_tmp{"zavlin-shim-test"};
    std::filesystem::path m_root = m_tmp.path();  // the test's temporary folder (real path)
    std::filesystem::path m_home;  // the zavlin home
    std::filesystem::path m_user;  // HOME
};

}  // namespace zavlin::shim::fixture
