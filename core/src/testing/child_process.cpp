#include "testing/child_process.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "testing/temp_dir.hpp"

namespace zavlin::testing {
namespace fs = std::filesystem;

std::vector<std::string> ChildRun::fields() const {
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

ChildRun run_child(const ChildSpec& spec) {
    const TempDir captured("zavlin-child");
    const fs::path out_file = captured / "out";
    const fs::path err_file = captured / "err";
    std::vector<std::string> words{spec.argv0.value_or(spec.exe.native())};
    words.insert(words.end(), spec.args.begin(), spec.args.end());
    std::vector<std::string> env_words;
    for (const auto& [key, value] : spec.env) env_words.push_back(key + "=" + value);
    std::vector<char*> argv, envp;
    for (auto& word : words) argv.push_back(word.data());
    for (auto& word : env_words) envp.push_back(word.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        if (::chdir(spec.cwd.c_str()) != 0) ::_exit(200);
        if (spec.remove_cwd && ::rmdir(spec.cwd.c_str()) != 0) ::_exit(203);
        std::signal(SIGPIPE, spec.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) ::_exit(201);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(spec.exe.c_str(), argv.data(), envp.data());
        ::_exit(202);
    }
    ChildRun run;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = read_text(out_file);
    run.err = read_text(err_file);
    return run;
}

}  // namespace zavlin::testing
