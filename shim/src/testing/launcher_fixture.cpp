/*
 * Sets up a temporary zavlin home in which the built launcher runs as a real child process. SetUp
 * must run first, because every path hangs off m_home. Commands are links to the launcher, and
 * recorder scripts stand in for the CLI and the runtimes. The shim.db written is built for the
 * same homes a rebuild would record, so the launcher's home checks pass.
 */
#include "testing/launcher_fixture.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include "model/home.hpp"
#include "util/user_home.hpp"
#include "workflow/rehash.hpp"

namespace zavlin::shim::fixture {
namespace fs = std::filesystem;

void LauncherHome::SetUp() {
    m_home = m_machine.home();
    fs::create_directories(m_home / "bin");
}

fs::path LauncherHome::command(const std::string& name) {
    const fs::path link = m_home / "bin" / name;
    // An existing entry is reused, so asking for the same command twice links it only once.
    if (fs::exists(link)) return link;
    std::error_code ec;
    fs::create_hard_link(ZAVLIN_SHIM_BINARY, link, ec);
    // A hard link fails across file systems, so a copy takes its place; a failed copy throws.
    if (ec) fs::copy_file(ZAVLIN_SHIM_BINARY, link);
    return link;
}

fs::path LauncherHome::runtime(const std::string& kind, const std::string& version,
                               const std::string& name) {
    m_machine.install(kind, version, {name});
    return m_machine.executable(kind, version, name);
}

void LauncherHome::write_recorder(const fs::path& path, const std::string& label) {
    // printf repeats its format for each argument, so the label, $0 and every argument each come
    // out followed by a NUL.
    test_support::TestHome::write_script(path, "printf '%s\\0' " + label + " \"$0\" \"$@\"\n");
}

fs::path LauncherHome::install_cli() {
    const fs::path cli = cli_binary_path(m_home);
    write_recorder(cli, "cli");
    return cli;
}

void LauncherHome::write_db(const ShimEntryMap& entries, std::optional<std::string> cli) {
    write_raw_db(
        encode_shim_db(entries, 1, cli.value_or(cli_binary_path(m_home).string()), homes()));
}

ShimDbHomes LauncherHome::homes() const {
    return shim_db_homes(m_home, user_home_stop(m_user));
}

void LauncherHome::write_raw_db(const std::string& bytes) {
    test_support::write_text(m_home / "shim.db", bytes);
}

std::map<std::string, std::string> LauncherHome::base_env() const {
    return {{"PATH", "/usr/bin:/bin"}, {"HOME", m_user.string()}, {"ZAVLIN_DEBUG", "1"}};
}

test_support::ChildSpec LauncherHome::launch(const std::string& name, const fs::path& cwd) {
    test_support::ChildSpec r;
    r.exe = command(name);
    r.argv0 = name;
    r.cwd = cwd;
    r.env = base_env();
    return r;
}

test_support::ChildRun LauncherHome::run(const std::string& name,
                                         const std::vector<std::string>& args, const fs::path& cwd,
                                         std::map<std::string, std::string> env) {
    test_support::ChildSpec r = launch(name, cwd);
    r.args = args;
    // A variable the test gives replaces the base one with the same key; the other base variables
    // stay.
    for (auto& [key, value] : env) r.env[key] = value;
    return test_support::run_child(r);
}

}  // namespace zavlin::shim::fixture
