// A library that display tests preload (LD_PRELOAD) into the app to stand for a slow disk: a
// folder whose name begins with "zavlin-slow-" takes a fifth of a second to open (openat with
// O_DIRECTORY, as a walk opens the folders below its root), and each such open is noted, one line
// with the name, in the file that ZAVLIN_TEST_SLOW_FOLDERS names, which tells the test how far a
// walk got. Without the variable the program runs unchanged.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "testing/preload/open_mode.hpp"

namespace {

constexpr char k_prefix[] = "zavlin-slow-";
constexpr long k_open_nanoseconds = 200'000'000;

using OpenAt = int (*)(int, const char*, int, ...);

OpenAt real_openat() {
    static const auto real = reinterpret_cast<OpenAt>(::dlsym(RTLD_NEXT, "openat"));
    return real;
}

const char* opened_list() {
    static const char* const path = std::getenv("ZAVLIN_TEST_SLOW_FOLDERS");
    return path;
}

// The folder's name when it is one of the slow ones, else null.
const char* slow_name(const char* path, int flags) {
    if (opened_list() == nullptr || (flags & O_DIRECTORY) == 0) return nullptr;
    const char* const slash = std::strrchr(path, '/');
    const char* const name = slash != nullptr ? slash + 1 : path;
    return std::strncmp(name, k_prefix, sizeof k_prefix - 1) == 0 ? name : nullptr;
}

void open_slowly(const char* name) {
    const int saved = errno;
    const int list =
        real_openat()(AT_FDCWD, opened_list(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (list >= 0) {
        // One write per line, so lines of several threads never mix.
        const std::string line = std::string(name) + '\n';
        (void)!::write(list, line.data(), line.size());
        ::close(list);
    }
    timespec left{0, k_open_nanoseconds};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    errno = saved;
}

}  // namespace

extern "C" int openat(int folder, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = zavlin::test_support::open_mode(flags, args);
    va_end(args);
    if (const char* name = slow_name(path, flags)) open_slowly(name);
    return real_openat()(folder, path, flags, mode);
}
