/*
 * Runs programs as child processes, capturing their output in files in a temporary folder, and
 * builds a fake zavlin home for them to find. run_child forks, sets the child's folder, standard
 * streams and environment, and execs; it then waits and reads both files back. ZavlinHome lays out
 * runtime metadata, script runtimes and config.json, and its zavlin method feeds run_child the
 * built CLI with a minimal environment. The scripts' NUL-separated output is split apart by
 * ChildRun::fields.
 */
#include "testing/zavlin_home.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace zavlin::testing {
namespace fs = std::filesystem;

std::vector<std::string> ChildRun::fields() const {
    std::vector<std::string> found;
    std::string current;
    // A field ends only at a NUL, so trailing text with no NUL after it is dropped: "a\0b" gives
    // just "a".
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

ChildRun run_child(const ChildSpec& spec) {
    const TempDir captured("zavlin-child");
    const fs::path out_file = captured / "out";
    const fs::path err_file = captured / "err";
    // argv[0] is the argv0 override when one is given, else the executable path.
    std::vector<std::string> words{spec.argv0.value_or(spec.exe.native())};
    words.insert(words.end(), spec.args.begin(), spec.args.end());
    std::vector<std::string> env_words;
    for (const auto& [key, value] : spec.env) env_words.push_back(key + "=" + value);
    std::vector<char*> argv, envp;
    // argv and envp point into words and env_words, which stay alive through execve; they are
    // built before fork so the child does no allocation.
    for (auto& word : words) argv.push_back(word.data());
    for (auto& word : env_words) envp.push_back(word.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        if (::chdir(spec.cwd.c_str()) != 0) ::_exit(200);
        // Removing cwd after chdir leaves the child inside a deleted folder. Exit codes 200 to 203
        // tell which setup step failed.
        if (spec.remove_cwd && ::rmdir(spec.cwd.c_str()) != 0) ::_exit(203);
        // Ignored signals stay ignored across execve, so the default SIGPIPE action is restored
        // for the program.
        std::signal(SIGPIPE, SIG_DFL);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // If any of the three opens failed, the child ends before running the program.
        if (in < 0 || out < 0 || err < 0) ::_exit(201);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(spec.exe.c_str(), argv.data(), envp.data());
        ::_exit(202);
    }
    ChildRun run;
    int status = 0;
    // status stays -1 unless the child exited normally; a signal or a failed fork or wait leaves
    // -1.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = read_text(out_file);
    run.err = read_text(err_file);
    return run;
}

// The members build on each other in declaration order: the root, then user inside it, then
// .zavlin inside user.
ZavlinHome::ZavlinHome()
    : m_root("zavlin-road"), m_user(m_root / "user"), m_home(m_user / ".zavlin") {
    fs::create_directories(m_home);
}

fs::path ZavlinHome::executable(std::string_view kind, std::string_view version,
                                std::string_view command) const {
    return m_home / "runtimes" / kind / version / "bin" / command;
}

fs::path ZavlinHome::install(std::string_view kind, std::string_view version,
                             const std::vector<std::string>& commands) {
    const fs::path dir = m_home / "runtimes" / kind / version;
    // kind and version are spliced into the JSON without escaping, so they must hold no quotes or
    // backslashes.
    write_text(
        dir / ".zavlin-meta.json",
        "{\"kind\":\"" + std::string(kind) + "\",\"version\":\"" + std::string(version) +
            "\",\"arch\":\"x64\",\"lts\":\"no\",\"source_url\":\"https://e.test/a.tgz\","
            "\"sha256\":\"ab\",\"installed_at\":\"2024-05-01T00:00:00Z\",\"bin_dir\":\"bin\"}");
    for (const std::string& command : commands) {
        const fs::path script = executable(kind, version, command);
        write_text(script,
                   "#!/bin/sh\n"
                   "printf '%s\\0' runtime \"$0\" \"$(pwd -P)\" \"$@\"\n"
                   "exit \"${ZAVLIN_TEST_EXIT:-0}\"\n");
        // 0755 makes the script executable, which execve needs to run it.
        fs::permissions(script, fs::perms(0755));
    }
    return dir;
}

void ZavlinHome::set_defaults(const std::map<std::string, std::string>& defaults) const {
    std::string members;
    // Entries come in map order, with commas only between them: {node: 20} gives
    // {"defaults":{"node":"20"}}.
    for (const auto& [kind, request] : defaults) {
        if (!members.empty()) members += ",";
        members += "\"" + kind + "\":\"" + request + "\"";
    }
    write_text(m_home / "config.json", "{\"defaults\":{" + members + "}}");
}

fs::path ZavlinHome::folder(const fs::path& relative) const {
    const fs::path dir = m_user / relative;
    fs::create_directories(dir);
    return dir;
}

std::map<std::string, std::string> ZavlinHome::env() const {
    return {{"HOME", m_user.native()}, {"PATH", "/usr/bin:/bin"}};
}

ChildRun ZavlinHome::zavlin(const std::vector<std::string>& args, const fs::path& cwd,
                            const std::map<std::string, std::string>& extra) const {
    ChildSpec spec{.exe = ZAVLIN_CLI_PATH,
                   .argv0 = std::nullopt,
                   .args = args,
                   .cwd = cwd,
                   .env = env(),
                   .remove_cwd = false};
    // Extra entries replace env() entries of the same name; a PATH in extra overrides
    // /usr/bin:/bin.
    for (const auto& [key, value] : extra) spec.env[key] = value;
    return run_child(spec);
}

}  // namespace zavlin::testing
