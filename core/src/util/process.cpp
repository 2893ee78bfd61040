#include "util/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "util/file_descriptor.hpp"

extern char** environ;

namespace zavlin {
namespace {

struct Pipe {
    FileDescriptor read_end;
    FileDescriptor write_end;
};

IoError error_from(int error_number, std::string text) {
    return IoError{std::error_code(error_number, std::generic_category()), std::move(text)};
}

IoError os_error(int error_number, std::string_view what) {
    return error_from(error_number, std::string(what) + ": " + std::strerror(error_number));
}

// A descriptor at 3 or above, so that setting up the child's 0, 1 and 2 cannot overwrite it
// (possible when this process runs with a standard descriptor closed).
Expected<FileDescriptor, IoError> above_standard_fds(FileDescriptor fd) {
    if (fd.get() > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0) return os_error(errno, "could not move a pipe descriptor");
    return FileDescriptor(moved);
}

// Both ends close on exec, so no other child started meanwhile keeps a write end open.
Expected<Pipe, IoError> make_pipe() {
    int fds[2];
#if defined(__APPLE__)
    // No pipe2 there; POSIX_SPAWN_CLOEXEC_DEFAULT keeps the ends out of our own children.
    if (::pipe(fds) != 0) return os_error(errno, "could not create a pipe");
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
#else
    if (::pipe2(fds, O_CLOEXEC) != 0) return os_error(errno, "could not create a pipe");
#endif
    auto read_end = above_standard_fds(FileDescriptor(fds[0]));
    auto write_end = above_standard_fds(FileDescriptor(fds[1]));
    if (!read_end) return read_end.error();
    if (!write_end) return write_end.error();
    return Pipe{std::move(*read_end), std::move(*write_end)};
}

// "NAME=value" entries: the inherited ones not overridden, then the extra ones.
std::vector<std::string> build_environment(const std::vector<EnvSetting>& extra_env) {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        bool overridden = false;
        for (const auto& setting : extra_env) overridden = overridden || setting.name == name;
        if (!overridden) entries.emplace_back(text);
    }
    for (const auto& setting : extra_env) entries.push_back(setting.name + "=" + setting.value);
    return entries;
}

std::vector<char*> null_terminated(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The spawn attributes and file actions, destroyed together.
class SpawnSetup {
public:
    SpawnSetup() {
        m_error = ::posix_spawn_file_actions_init(&m_actions);
        if (m_error == 0) m_error = ::posix_spawnattr_init(&m_attr);
        m_ready = m_error == 0;
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        if (m_ready) {
            ::posix_spawnattr_destroy(&m_attr);
            ::posix_spawn_file_actions_destroy(&m_actions);
        }
    }

    // Standard input from /dev/null, the two pipes on 1 and 2, nothing else inherited; the child
    // starts with no blocked signal and SIGPIPE at its default, whatever this process set.
    int configure(int out_fd, int err_fd) {
        if (m_error != 0) return m_error;
        int e =
            ::posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (e == 0) e = ::posix_spawn_file_actions_adddup2(&m_actions, out_fd, STDOUT_FILENO);
        if (e == 0) e = ::posix_spawn_file_actions_adddup2(&m_actions, err_fd, STDERR_FILENO);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#if defined(__APPLE__)
        flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // Descriptors that other code opened without O_CLOEXEC stay out of the child too.
        if (e == 0) e = ::posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1);
#endif
        sigset_t none;
        sigset_t defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        if (e == 0) e = ::posix_spawnattr_setsigmask(&m_attr, &none);
        if (e == 0) e = ::posix_spawnattr_setsigdefault(&m_attr, &defaults);
        if (e == 0) e = ::posix_spawnattr_setflags(&m_attr, flags);
        return e;
    }

    const posix_spawn_file_actions_t* actions() const {
        return &m_actions;
    }
    const posix_spawnattr_t* attr() const {
        return &m_attr;
    }

private:
    posix_spawn_file_actions_t m_actions{};
    posix_spawnattr_t m_attr{};
    int m_error = 0;
    bool m_ready = false;
};

// Reads both pipes as data arrives until each reports end of file; a child blocked on a full
// pipe is always drained, whichever of the two it writes to.
Expected<void, IoError> drain(FileDescriptor& out_fd, FileDescriptor& err_fd, std::string& out,
                              std::string& err) {
    FileDescriptor* fds[2] = {&out_fd, &err_fd};
    std::string* sinks[2] = {&out, &err};
    std::vector<char> buffer(64 * 1024);
    while (out_fd.valid() || err_fd.valid()) {
        pollfd polled[2];
        int which[2];
        nfds_t count = 0;
        for (int i = 0; i < 2; ++i) {
            if (!fds[i]->valid()) continue;
            polled[count] = pollfd{fds[i]->get(), POLLIN, 0};
            which[count++] = i;
        }
        if (::poll(polled, count, -1) < 0) {
            if (errno == EINTR) continue;
            return os_error(errno, "could not wait for the program's output");
        }
        for (nfds_t k = 0; k < count; ++k) {
            if (polled[k].revents == 0) continue;
            FileDescriptor& fd = *fds[which[k]];
            const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
            if (n > 0) {
                sinks[which[k]]->append(buffer.data(), static_cast<std::size_t>(n));
            } else if (n == 0) {
                fd.reset();
            } else if (errno != EINTR && errno != EAGAIN) {
                return os_error(errno, "could not read the program's output");
            }
        }
    }
    return {};
}

Expected<int, IoError> wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return os_error(errno, "could not wait for the program");
    }
    return status;
}

}  // namespace

Expected<ProcessOutput, IoError> run_process(const std::vector<std::string>& argv,
                                             const std::vector<EnvSetting>& extra_env) {
    if (argv.empty() || argv.front().empty()) return error_from(EINVAL, "no program to start");
    const std::string& program = argv.front();

    auto out_pipe = make_pipe();
    if (!out_pipe) return out_pipe.error();
    auto err_pipe = make_pipe();
    if (!err_pipe) return err_pipe.error();

    SpawnSetup setup;
    if (const int e = setup.configure(out_pipe->write_end.get(), err_pipe->write_end.get());
        e != 0) {
        return os_error(e, "could not prepare to start \"" + program + "\"");
    }

    std::vector<std::string> args = argv;
    std::vector<std::string> env = build_environment(extra_env);
    const std::vector<char*> arg_ptrs = null_terminated(args);
    const std::vector<char*> env_ptrs = null_terminated(env);

    pid_t pid = 0;
    const int spawn_error = ::posix_spawnp(&pid, program.c_str(), setup.actions(), setup.attr(),
                                           arg_ptrs.data(), env_ptrs.data());
    // Our copies of the write ends must go, or the reads below would never see end of file.
    out_pipe->write_end.reset();
    err_pipe->write_end.reset();
    if (spawn_error != 0) return os_error(spawn_error, "could not start \"" + program + "\"");

    ProcessOutput result;
    auto drained = drain(out_pipe->read_end, err_pipe->read_end, result.out, result.err);
    // On a read failure the child sees closed pipes and ends; it is reaped either way.
    out_pipe->read_end.reset();
    err_pipe->read_end.reset();
    auto status = wait_for(pid);
    if (!drained) return drained.error();
    if (!status) return status.error();

    if (WIFEXITED(*status)) {
        result.exit_code = WEXITSTATUS(*status);
    } else if (WIFSIGNALED(*status)) {
        result.signal = WTERMSIG(*status);
    }
    return result;
}

}  // namespace zavlin
