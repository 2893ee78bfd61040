#include "hand_over.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>

#include "lexical_path.hpp"
#include "output.hpp"
#include "util/file_descriptor.hpp"
#include "util/unshared_file.hpp"
#include "util/utf8.hpp"

namespace zavlin::shim {
namespace {

// execv with the environment inherited and SIGPIPE back at its default, since an ignored
// signal stays ignored across exec. Returns only on failure, with errno set.
void replace_process(const std::string& path, std::vector<const char*> args) {
    args.push_back(nullptr);
    std::signal(SIGPIPE, SIG_DFL);
    ::execv(path.c_str(), const_cast<char* const*>(args.data()));
}

bool is_regular_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// <home>/shim.stale holds the last tool that missed the cache; failures do not matter. Opening
// never waits (a named pipe in its place fails at once instead of stalling the command), and only
// the marker itself is written, never a file that a link in its place leads to, which may be
// anyone's (a root that runs another user's launcher through sudo would write it).
void mark_cache_stale(const Invocation& call) {
    const FileDescriptor fd =
        open_unshared_file(join_path(call.home, "shim.stale").c_str(), O_WRONLY | O_CREAT, 0666);
    if (!fd.valid()) return;
    if (::ftruncate(fd.get(), 0) != 0) return;
    std::string_view rest = call.tool;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd.get(), rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

void exec_resolved(const Invocation& call, std::string_view path,
                   std::optional<std::string_view> header_cli) {
    const std::string target(path);
    std::vector<const char*> args{target.c_str()};
    for (int i = 1; i < call.argc; ++i) args.push_back(call.argv[i]);
    replace_process(target, std::move(args));
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
        trace(call.debug, target + " is gone; slow path");
        exec_via_cli(call, header_cli);
    }
    shim_fatal("`" + call.tool + "` resolved to " + target + " but it could not be executed: " +
               system_error_text(error) + "\nReinstall that version: zavlin install \xE2\x80\xA6");
}

void exec_via_cli(const Invocation& call, std::optional<std::string_view> header_cli) {
    // The marker first, so a failing hand-over still leaves a trace for `zv status`.
    mark_cache_stale(call);

    // The recorded tool, else the one setup installs in the home folder.
    std::string cli;
    if (header_cli && is_regular_file(std::string(*header_cli))) {
        cli = *header_cli;
    } else if (const std::string installed = join_path(join_path(call.home, "libexec"), "zavlin");
               is_regular_file(installed)) {
        cli = installed;
    } else {
        shim_fatal("no cached answer for `" + call.tool +
                   "` and the zavlin CLI is missing.\nReinstall the shims with `zavlin setup`.");
    }

    // "--" keeps the user's arguments, dashes and all, away from the tool's own options.
    trace(call.debug, "slow path via " + utf8_lossy(cli));
    std::vector<const char*> args{cli.c_str(), "__exec", call.tool.c_str(), "--"};
    for (int i = 1; i < call.argc; ++i) args.push_back(call.argv[i]);
    replace_process(cli, std::move(args));
    const int error = errno;
    shim_fatal("could not run " + utf8_lossy(cli) + ": " + system_error_text(error));
}

}  // namespace zavlin::shim
