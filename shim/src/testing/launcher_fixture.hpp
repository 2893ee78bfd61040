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
#include "testing/file_stamp.hpp"
#include "testing/test_home.hpp"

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
    // An executable script at `path` printing `label`, $0 and its arguments, NUL-separated.
    static void write_recorder(const std::filesystem::path& path, const std::string& label);
    // <home>/libexec/zavlin as a recorder.
    std::filesystem::path install_cli();
    // The homes a rebuild here records: the zavlin home and the user folder.
    ShimDbHomes homes() const;
    // The encoder's output for `entries` as <home>/shim.db, built for homes(), CLI path
    // <home>/libexec/zavlin unless given.
    void write_db(const ShimEntryMap& entries, std::optional<std::string> cli = std::nullopt);
    void write_raw_db(const std::string& bytes);

    // A start of <home>/bin/<name> from `cwd` with the base environment, for a test to adjust.
    test_support::ChildSpec launch(const std::string& name, const std::filesystem::path& cwd);
    // Runs <home>/bin/<name> with ZAVLIN_DEBUG=1, HOME=user folder, PATH=/usr/bin:/bin.
    test_support::ChildRun run(const std::string& name, const std::vector<std::string>& args,
                               const std::filesystem::path& cwd,
                               std::map<std::string, std::string> env = {});
    std::map<std::string, std::string> base_env() const;

    test_support::TestHome m_machine;
    std::filesystem::path m_root = m_machine.root();  // the test's temporary folder (real path)
    // HOME, below which every call starts unless a test says otherwise, so that no version file
    // above the temporary folder changes an answer.
    std::filesystem::path m_user = m_machine.user();
    std::filesystem::path m_home;  // the zavlin home, <user>/.zavlin
};

}  // namespace zavlin::shim::fixture
