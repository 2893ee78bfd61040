#include "testing/launcher_fixture.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "shimdb/cli_path.hpp"

namespace zavlin::shim::fixture {
namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

void make_executable_script(const fs::path& path, const std::string& body) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms(0755));
}

}  // namespace

std::vector<std::string> RunResult::fields() const {
    std::vector<std::string> found;
    std::string current;
    for (char c : out) {
        if (c == '\0') {
            found.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return found;
}

RunResult run_process(const ProcessSpec& run) {
    const fs::path out_file =
        fs::temp_directory_path() / ("zavlin-run-out-" + std::to_string(getpid()));
    const fs::path err_file =
        fs::temp_directory_path() / ("zavlin-run-err-" + std::to_string(getpid()));
    std::vector<std::string> argv_text{run.argv0.value_or(run.exe.string())};
    argv_text.insert(argv_text.end(), run.args.begin(), run.args.end());
    std::vector<std::string> env_text;
    for (const auto& [key, value] : run.env) env_text.push_back(key + "=" + value);
    std::vector<char*> argv, envp;
    for (auto& a : argv_text) argv.push_back(a.data());
    for (auto& e : env_text) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        if (::chdir(run.cwd.c_str()) != 0) _exit(200);
        if (run.remove_cwd && ::rmdir(run.cwd.c_str()) != 0) _exit(201);
        std::signal(SIGPIPE, run.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0) _exit(202);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(run.exe.c_str(), argv.data(), envp.data());
        _exit(203);
    }
    RunResult result;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.out = slurp(out_file);
    result.err = slurp(err_file);
    fs::remove(out_file);
    fs::remove(err_file);
    return result;
}

void LauncherHome::SetUp() {
    char pattern[] = "/tmp/zavlin-shim-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = fs::canonical(pattern);
    m_home = m_root / "zv";
    m_user = m_root / "user";
    fs::create_directories(m_home / "bin");
    fs::create_directories(m_user);
}

void LauncherHome::TearDown() {
    std::error_code ignored;
    fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_root, ignored);
}

fs::path LauncherHome::command(const std::string& name) {
    const fs::path link = m_home / "bin" / name;
    if (fs::exists(link)) return link;
    std::error_code ec;
    fs::create_hard_link(ZAVLIN_SHIM_BINARY, link, ec);
    if (ec) fs::copy_file(ZAVLIN_SHIM_BINARY, link);
    return link;
}

fs::path LauncherHome::runtime(const std::string& kind, const std::string& version,
                               const std::string& name) {
    const fs::path path = m_home / "runtimes" / kind / version / "bin" / name;
    make_executable_script(path,
                           "printf '%s\\0' runtime \"$0\" \"$(pwd -P 2>/dev/null)\" \"$@\"\n");
    return path;
}

void LauncherHome::write_recorder(const fs::path& path, const std::string& label) {
    make_executable_script(path, "printf '%s\\0' " + label + " \"$0\" \"$@\"\n");
}

fs::path LauncherHome::install_cli() {
    const fs::path cli = cli_binary_path(m_home);
    write_recorder(cli, "cli");
    return cli;
}

void LauncherHome::write_db(const ShimEntryMap& entries, std::optional<std::string> cli) {
    write_raw_db(encode_shim_db(entries, 1, cli.value_or(cli_binary_path(m_home).string())));
}

void LauncherHome::write_raw_db(const std::string& bytes) {
    write_file(m_home / "shim.db", bytes);
}

void LauncherHome::write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

fs::path LauncherHome::mkdirs(const fs::path& relative_to_user) {
    const fs::path dir = m_user / relative_to_user;
    fs::create_directories(dir);
    return dir;
}

std::map<std::string, std::string> LauncherHome::base_env() const {
    return {{"PATH", "/usr/bin:/bin"}, {"HOME", m_user.string()}, {"ZAVLIN_DEBUG", "1"}};
}

RunResult LauncherHome::run(const std::string& name, const std::vector<std::string>& args,
                            const fs::path& cwd, std::map<std::string, std::string> env) {
    ProcessSpec r;
    r.exe = command(name);
    r.argv0 = name;
    r.args = args;
    r.cwd = cwd;
    r.env = base_env();
    for (auto& [key, value] : env) r.env[key] = value;
    return run_process(r);
}

}  // namespace zavlin::shim::fixture
