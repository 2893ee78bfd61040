#include "testing/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <thread>

#include "testing/temp_dir.hpp"
#include "testing/terminal.hpp"
#include "util/file_descriptor.hpp"

extern char** environ;

namespace zavlin::test_support {
namespace fs = std::filesystem;
namespace {

// Everything the controlling side of `terminal` holds now, without waiting.
void drain(const PseudoTerminal& terminal, std::string& text) {
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(terminal.master(), buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
}

// Waits for `pid` until `deadline`, killing it then; reads the terminal meanwhile (when there is
// one) so that a child writing more than the terminal buffers never blocks. Returns the wait
// status and whether the child had to be killed.
std::pair<int, bool> wait_until(pid_t pid, std::chrono::steady_clock::time_point deadline,
                                const PseudoTerminal* terminal, std::string& text) {
    if (terminal) ::fcntl(terminal->master(), F_SETFL, O_NONBLOCK);
    int status = 0;
    bool killed = false;
    // Short naps at first, so a quick child is collected at once.
    std::chrono::microseconds nap(50);
    for (;;) {
        if (terminal) {
            pollfd ready{terminal->master(), POLLIN, 0};
            ::poll(&ready, 1, 20);
            drain(*terminal, text);
        }
        const pid_t done = ::waitpid(pid, &status, killed ? 0 : WNOHANG);
        if (done == pid || done < 0) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            killed = true;
            continue;
        }
        if (!terminal) {
            std::this_thread::sleep_for(nap);
            nap = std::min<std::chrono::microseconds>(nap * 2, std::chrono::milliseconds(10));
        }
    }
    if (terminal) drain(*terminal, text);
    return {status, killed};
}

}  // namespace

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

    // Everything the child needs is opened before the fork: after it, only async-signal-safe
    // calls are made there.
    const bool to_terminal = spec.out == OutputTo::terminal || spec.err == OutputTo::terminal;
    std::optional<PseudoTerminal> terminal;
    if (to_terminal) terminal.emplace();
    FileDescriptor pipe_end;
    if (spec.out == OutputTo::closed_pipe) {
        int fds[2] = {-1, -1};
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            ::close(fds[0]);
            pipe_end = FileDescriptor(fds[1]);
        }
    }
    const auto target = [&](OutputTo to, const fs::path& file) {
        switch (to) {
            case OutputTo::terminal:
                return terminal->ok() ? terminal->slave() : -1;
            case OutputTo::closed_pipe:
                return pipe_end.get();
            case OutputTo::file:
                break;
        }
        return ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    };
    const FileDescriptor in(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int out = target(spec.out, out_file);
    const int err = target(spec.err, err_file);
    const FileDescriptor out_owned(spec.out == OutputTo::file ? out : -1);
    const FileDescriptor err_owned(spec.err == OutputTo::file ? err : -1);

    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!spec.cwd.empty() && ::chdir(spec.cwd.c_str()) != 0) ::_exit(200);
        if (spec.remove_cwd && ::rmdir(spec.cwd.c_str()) != 0) ::_exit(203);
        std::signal(SIGPIPE, spec.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        // The signals that end a program reach it as from an interactive shell, even when the
        // tests run in the background (where SIGINT starts out ignored).
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (!in.valid() || out < 0 || err < 0) ::_exit(201);
        // dup2 clears close-on-exec on the copies.
        ::dup2(in.get(), 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(spec.exe.c_str(), argv.data(), envp.data());
        ::_exit(202);
    }
    if (pid > 0 && spec.started) spec.started(pid);
    // The child holds its own copies now.
    pipe_end.reset();
    if (terminal) terminal->close_slave();

    ChildRun run;
    std::string shown;  // what went to the terminal
    if (pid > 0) {
        const auto deadline = std::chrono::steady_clock::now() + spec.timeout;
        const auto [status, killed] =
            wait_until(pid, deadline, terminal ? &*terminal : nullptr, shown);
        run.timed_out = killed;
        if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    }
    run.out = spec.out == OutputTo::terminal ? shown : read_text(out_file);
    run.err = spec.err == OutputTo::terminal ? shown : read_text(err_file);
    return run;
}

std::map<std::string, std::string> inherited_environment(
    const std::function<bool(std::string_view name)>& drop) {
    std::map<std::string, std::string> env;
    for (char** var = environ; *var != nullptr; ++var) {
        const std::string_view entry = *var;
        const std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view name = entry.substr(0, equals);
        if (!drop(name)) env.emplace(name, entry.substr(equals + 1));
    }
    return env;
}

}  // namespace zavlin::test_support
